/*
 * Turns a playback into rows of visibility runs and answers questions about those rows.
 * TimelineOfPlayback builds two rows per object, storing columns relative to the first frame;
 * ForEachRunIn cuts a row to a window for drawing, and SwitchFrames turns columns back into frame
 * numbers. The lookups rely on each row's runs being in ascending column order.
 */
#include "hostsim/cli/timeline.h"

#include <algorithm>

namespace kestrove_cli {

// Editor and render modes arrive together, so a change in one repeats the other; the repeat is
// dropped here.
void TimelineRow::Append(int32_t column, int32_t mode) {
  if (runs.empty() || runs.back().mode != mode) runs.push_back({column, mode});
}

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame) {
  Timeline timeline;
  timeline.first_frame = first_frame;
  for (const hostsim::ObjectTimeline& object : playback) {
    TimelineRow editor{object.object, HOST_OBJECT_SHOW_IN_EDITOR, "editor", {}};
    TimelineRow render{object.object, HOST_OBJECT_SHOW_IN_RENDER, "render", {}};
    for (const hostsim::FrameVisibility& run : object.runs) {
      editor.Append(run.frame - first_frame, run.editor);
      render.Append(run.frame - first_frame, run.render);
    }
    // last_frame is part of the range: frames 0 to 40 make 41 columns.
    timeline.frame_count = object.runs.empty() ? 0 : object.last_frame - first_frame + 1;
    timeline.rows.push_back(std::move(editor));
    timeline.rows.push_back(std::move(render));
  }
  return timeline;
}

void ForEachRunIn(const TimelineRow& row, int32_t frame_count, int32_t first, int32_t count,
                  const std::function<void(int32_t begin, int32_t end, int32_t mode)>& run) {
  // Added in 64 bits, so that a large first plus count cannot overflow before it is cut to the
  // frame count.
  const int64_t last = std::min<int64_t>(frame_count, int64_t{first} + count);
  // The run that holds first: the last one starting at or before it.
  auto at = std::upper_bound(row.runs.begin(), row.runs.end(), first,
                             [](int32_t column, const ModeRun& r) { return column < r.column; });
  // With runs at 0, 10 and 20 and first at 12, the search stops at 20 and this steps back to 10.
  if (at != row.runs.begin()) --at;
  for (; at != row.runs.end() && at->column < last; ++at) {
    const int64_t end =
        std::next(at) == row.runs.end() ? last : std::min<int64_t>(std::next(at)->column, last);
    const int64_t begin = std::max(at->column, first);
    if (begin < end) run(static_cast<int32_t>(begin), static_cast<int32_t>(end), at->mode);
  }
}

std::vector<int32_t> SwitchFrames(const Timeline& timeline) {
  std::vector<int32_t> columns;
  for (const TimelineRow& row : timeline.rows) {
    for (const ModeRun& run : row.runs) {
      // Column 0 is left out because it starts every row, switch or not; first_frame_switches
      // decides about it below.
      if (run.column > 0 && run.column < timeline.frame_count) columns.push_back(run.column);
    }
  }
  // Several rows often switch at the same column, which should be listed once.
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  std::vector<int32_t> frames;
  if (timeline.first_frame_switches && timeline.frame_count > 0) frames.push_back(timeline.first_frame);
  for (const int32_t column : columns) frames.push_back(timeline.first_frame + column);
  return frames;
}

}  // namespace kestrove_cli

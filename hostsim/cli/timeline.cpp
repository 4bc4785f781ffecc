/*
 * Turns a playback into the rows that are drawn, and finds in such rows the frames at which a mode
 * switches.
 */
#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame) {
  Timeline timeline;
  timeline.first_frame = first_frame;
  for (const hostsim::ObjectTimeline& object : playback) {
    TimelineRow editor{object.object, HOST_OBJECT_SHOW_IN_EDITOR, "editor", {}};
    TimelineRow render{object.object, HOST_OBJECT_SHOW_IN_RENDER, "render", {}};
    for (const hostsim::FrameVisibility& frame : object.frames) {
      editor.modes.push_back(frame.editor);
      render.modes.push_back(frame.render);
    }
    // Each object sets this anew, so the last one's count stands; without objects it stays 0.
    timeline.frame_count = static_cast<int32_t>(editor.modes.size());
    timeline.rows.push_back(std::move(editor));
    timeline.rows.push_back(std::move(render));
  }
  return timeline;
}

std::vector<int32_t> SwitchFrames(const Timeline& timeline) {
  std::vector<int32_t> frames;
  if (timeline.first_frame_switches && timeline.frame_count > 0) frames.push_back(timeline.first_frame);
  // Column 0 has nothing before it to compare with. Modes 1, 1, 0 from frame 10 give frame 12. The
  // break lists a frame once however many rows change there, and the size check passes over rows
  // that are shorter.
  for (int32_t column = 1; column < timeline.frame_count; ++column) {
    for (const TimelineRow& row : timeline.rows) {
      if (static_cast<size_t>(column) < row.modes.size() && row.modes[column] != row.modes[column - 1]) {
        frames.push_back(timeline.first_frame + column);
        break;
      }
    }
  }
  return frames;
}

}  // namespace kestrove_cli

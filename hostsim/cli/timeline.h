// A played range as rows to draw: per object one row for editor and one for
// render visibility, each as runs of one mode, so that it holds the switches
// of a long play and not its frames. The text and the SVG form draw the same
// rows.
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/host_playback.h"

namespace kestrove_cli {

// A run of frames in one mode, to the next run's first column or the
// timeline's end.
struct ModeRun {
  int32_t column = 0;  // frames from the timeline's first
  int32_t mode = 0;
};

struct TimelineRow {
  std::string object;
  int32_t parameter_id = 0;   // 901 editor, 902 render
  std::string parameter;      // "editor" or "render"
  std::vector<ModeRun> runs;  // from column 0, each mode other than the one before

  // Starts a run at column unless the row is in mode there already.
  void Append(int32_t column, int32_t mode);
};

struct Timeline {
  int32_t first_frame = 0;
  int32_t frame_count = 0;
  std::vector<TimelineRow> rows;
  // A render in slices: the first frame of each, in frame order.
  std::vector<int32_t> slice_starts;
  // The first frame's modes differ from those of the frame before it, which
  // the range does not hold: a switch that no change within it can show.
  bool first_frame_switches = false;
};

// A timeline with the action that played it ("line 27: play 0 40").
struct TitledTimeline {
  std::string title;
  Timeline timeline;
};

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame);

// Each run of row that meets the columns [first, first + count), cut to them,
// as its first column, the column after its last and its mode.
void ForEachRunIn(const TimelineRow& row, int32_t frame_count, int32_t first, int32_t count,
                  const std::function<void(int32_t begin, int32_t end, int32_t mode)>& run);

// The frames at which some row's mode differs from the frame before: the
// tag's listed frames, or the keys of baked tracks, as far as they show in
// the played range; and the first frame when it switches.
std::vector<int32_t> SwitchFrames(const Timeline& timeline);

}  // namespace kestrove_cli

#endif

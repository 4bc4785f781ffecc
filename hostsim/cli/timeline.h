// A played range as rows to draw: per object one row for editor and one for
// render visibility, one mode per frame. The text and the SVG form draw the
// same rows.
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace kestrove_cli {

struct TimelineRow {
  std::string object;
  int32_t parameter_id = 0;    // 901 editor, 902 render
  std::string parameter;       // "editor" or "render"
  std::vector<int32_t> modes;  // one per frame from the first
};

struct Timeline {
  int32_t first_frame = 0;
  int32_t frame_count = 0;
  std::vector<TimelineRow> rows;
  // A render in slices: the first frame of each, in frame order.
  std::vector<int32_t> slice_starts;
  // The first frame is listed, or keyed: a switch that no change from the
  // frame before can show.
  bool first_frame_switches = false;
};

// A timeline with the action that played it ("line 27: play 0 40").
struct TitledTimeline {
  std::string title;
  Timeline timeline;
};

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame);

// The frames at which some row's mode differs from the frame before: the
// tag's listed frames, or the keys of baked tracks, as far as they show in
// the played range; and the first frame when it switches.
std::vector<int32_t> SwitchFrames(const Timeline& timeline);

}  // namespace kestrove_cli

#endif

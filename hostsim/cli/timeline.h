// A played range as rows to draw: per object one row for editor and one for
// render visibility, one mode per frame. The text form draws it now; other
// renderings take the same rows.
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
};

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame);

}  // namespace kestrove_cli

#endif

#include "tests/support/played_modes.h"

#include <algorithm>

namespace kestrove_test {

std::vector<std::string> PlayedModes(const std::vector<hostsim::ObjectTimeline>& timelines) {
  std::vector<std::string> lines;
  for (const hostsim::ObjectTimeline& timeline : timelines) {
    std::string line = timeline.object + ":";
    for (const hostsim::FrameVisibility& frame : hostsim::FramesOf(timeline)) {
      line += " " + std::to_string(frame.editor) + std::to_string(frame.render);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace kestrove_test

/*
 * Expands a timeline's runs into single frames and turns each object's frames into one text line,
 * so that two plays compare as lists of strings.
 */
#include "tests/support/played_modes.h"

#include <algorithm>

namespace kestrove_test {

std::vector<hostsim::FrameVisibility> FramesOf(const hostsim::ObjectTimeline& timeline) {
  std::vector<hostsim::FrameVisibility> frames;
  for (size_t index = 0; index < timeline.runs.size(); ++index) {
    const hostsim::FrameVisibility& run = timeline.runs[index];
    // A run lasts until the next one starts, and the final run includes last_frame: runs at 0 and
    // 5 with last_frame 8 cover 0 to 4 and 5 to 8. The 64-bit sum cannot overflow at the largest
    // frame.
    const int64_t end =
        index + 1 < timeline.runs.size() ? timeline.runs[index + 1].frame : int64_t{timeline.last_frame} + 1;
    for (int64_t frame = run.frame; frame < end; ++frame)
      frames.push_back({static_cast<int32_t>(frame), run.editor, run.render});
  }
  return frames;
}

std::vector<std::string> PlayedModes(const std::vector<hostsim::ObjectTimeline>& timelines) {
  std::vector<std::string> lines;
  for (const hostsim::ObjectTimeline& timeline : timelines) {
    std::string line = timeline.object + ":";
    for (const hostsim::FrameVisibility& frame : FramesOf(timeline)) {
      line += " " + std::to_string(frame.editor) + std::to_string(frame.render);
    }
    lines.push_back(line);
  }
  // Sorting makes the result independent of the order of the timelines.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace kestrove_test

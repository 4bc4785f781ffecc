/*
 * Expands the runs of an ObjectTimeline back into one entry per frame; a timeline without runs
 * gives an empty list.
 */
#include "hostsim/abi/object_timeline.h"

namespace hostsim {

std::vector<FrameVisibility> FramesOf(const ObjectTimeline& timeline) {
  std::vector<FrameVisibility> frames;
  for (size_t index = 0; index < timeline.runs.size(); ++index) {
    const FrameVisibility& run = timeline.runs[index];
    // The end is exclusive: with runs at 0 and 10 and last_frame 12, they cover 0 to 9 and 10 to
    // 12.
    const int64_t end =
        index + 1 < timeline.runs.size() ? timeline.runs[index + 1].frame : int64_t{timeline.last_frame} + 1;
    for (int64_t frame = run.frame; frame < end; ++frame)
      frames.push_back({static_cast<int32_t>(frame), run.editor, run.render});
  }
  return frames;
}

}  // namespace hostsim

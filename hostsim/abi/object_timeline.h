// What a playback shows of each object: its two visibility modes, kept as
// runs of frames where neither changes, so that a long play holds its
// switches rather than its frames.
#ifndef KESTROVE_HOSTSIM_ABI_OBJECT_TIMELINE_H
#define KESTROVE_HOSTSIM_ABI_OBJECT_TIMELINE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/abi/ids.h"

struct HostNode;

namespace hostsim {

struct FrameVisibility {
  int32_t frame = 0;
  int32_t editor = HOST_SHOW_DEFAULT;  // parameter 901 after the frame was evaluated
  int32_t render = HOST_SHOW_DEFAULT;  // parameter 902
};

struct ObjectTimeline {
  std::string object;
  // Each run as its first frame with its modes, in frame order: a run lasts
  // to the next one's first frame, the last one to last_frame.
  std::vector<FrameVisibility> runs;
  int32_t last_frame = 0;
};

// Told of each frame a playback or render evaluates, in the order it does:
// before (the document's time is set, nothing evaluated yet) and after (its
// modes are read). The document is the one evaluated: a render's copy.
struct FrameObserver {
  std::function<void(const HostNode& document, int32_t frame)> before;
  std::function<void(const HostNode& document, int32_t frame)> after;
};

}  // namespace hostsim

#endif

// What a playback shows of each object: its two visibility modes at every
// evaluated frame.
#ifndef KESTROVE_HOSTSIM_ABI_OBJECT_TIMELINE_H
#define KESTROVE_HOSTSIM_ABI_OBJECT_TIMELINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/ids.h"

namespace hostsim {

struct FrameVisibility {
  int32_t frame = 0;
  int32_t editor = HOST_SHOW_DEFAULT;  // parameter 901 after the frame was evaluated
  int32_t render = HOST_SHOW_DEFAULT;  // parameter 902
};

struct ObjectTimeline {
  std::string object;
  std::vector<FrameVisibility> frames;
};

}  // namespace hostsim

#endif

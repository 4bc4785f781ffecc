// The play loop: a document evaluated frame by frame, as the host plays its
// timeline, with what each frame leaves in every object's visibility modes.
#ifndef KESTROVE_HOSTSIM_ABI_PLAY_LOOP_H
#define KESTROVE_HOSTSIM_ABI_PLAY_LOOP_H

#include <cstdint>
#include <vector>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/object_timeline.h"

namespace hostsim {

// For each frame f from first to last: time f/rate, Evaluate, then each
// object's 901 and 902, a new run where either changes; observer, when
// given, is told of each frame.
std::vector<ObjectTimeline> EvaluateFrames(HostState& state, HostNode* document, int32_t first, int32_t last,
                                           const FrameObserver* observer = nullptr);

}  // namespace hostsim

#endif

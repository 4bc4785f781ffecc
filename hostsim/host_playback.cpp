/*
 * Sets a document's time and frame rate and plays its frames, handing the evaluation to free
 * functions that work on the shared HostState. The setters and the two calls that play on a copy
 * first check for a live document, and otherwise record a breach and change nothing.
 */
#include "hostsim/host_playback.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/play_loop.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/render.h"
#include "hostsim/scene/rational_time.h"

namespace hostsim {

void HostPlayback::SetTime(HostNode* document, HostTime time) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state_.Breach("SetTime: not a live document");
    return;
  }
  document->time = ReducedTime(time);
}

void HostPlayback::Evaluate(HostNode* document) {
  // The namespace is needed: an unqualified Evaluate would find this one-argument member and not
  // compile.
  hostsim::Evaluate(state_, document);
}

std::vector<ObjectTimeline> HostPlayback::PlayFrames(HostNode* document, int32_t first, int32_t last,
                                                     const FrameObserver* observer) {
  return EvaluateFrames(state_, document, first, last, observer);
}

void HostPlayback::SetFrameRate(HostNode* document, int32_t rate) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state_.Breach("SetFrameRate: not a live document");
    return;
  }
  // The stored time is not rescaled, so it falls on another frame afterwards: time 2/1 is frame 50
  // at 25 fps and frame 60 at 30 fps.
  document->frame_rate = rate;
}

std::optional<std::vector<ObjectTimeline>> HostPlayback::PlayFramesOnCopy(HostNode* document, int32_t first,
                                                                          int32_t last, std::string* error) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state_.Breach("PlayFramesOnCopy: not a live document");
    // An empty optional means nothing was played, which a caller can tell from a play that gave no
    // timelines.
    return std::nullopt;
  }
  return PlayOnCopy(state_, *document, first, last, error);
}

std::optional<std::vector<ObjectTimeline>> HostPlayback::RenderFrames(HostNode* document, int32_t first,
                                                                      int32_t last, std::string* error,
                                                                      int32_t chunk,
                                                                      const FrameObserver* observer) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state_.Breach("RenderFrames: not a live document");
    return std::nullopt;
  }
  // The free function takes chunk before error, the reverse of this method's own order.
  return hostsim::RenderFrames(state_, *document, first, last, chunk, error, observer);
}

}  // namespace hostsim

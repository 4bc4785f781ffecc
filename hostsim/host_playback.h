// The stand-in host's facade, playback: a document's time and frame rate, an
// evaluation, frames played in turn, and the same on a throwaway copy as a
// render plays them.
#ifndef KESTROVE_HOSTSIM_HOST_PLAYBACK_H
#define KESTROVE_HOSTSIM_HOST_PLAYBACK_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/abi/object_timeline.h"

namespace hostsim {

struct HostState;

class HostPlayback {
 public:
  HostPlayback(const HostPlayback&) = delete;
  HostPlayback& operator=(const HostPlayback&) = delete;

  // Stored reduced, as the host keeps a time (frame 500 at 25 fps is 20/1).
  void SetTime(HostNode* document, HostTime time);
  void SetFrameRate(HostNode* document, int32_t rate);
  // Animates every object's tracks at the current time, then runs, object by
  // object, each tag's execute entry.
  void Evaluate(HostNode* document);
  // For each frame f from first to last: time f/rate, Evaluate, then each
  // object's 901 and 902, as runs of frames where neither changes. observer,
  // when given, is told of each frame.
  std::vector<ObjectTimeline> PlayFrames(HostNode* document, int32_t first, int32_t last,
                                         const FrameObserver* observer = nullptr);
  // The frames first to last played on a copy of document, made and deleted
  // as a render's is: what the document would show, and it is left as it was.
  std::optional<std::vector<ObjectTimeline>> PlayFramesOnCopy(HostNode* document, int32_t first, int32_t last,
                                                              std::string* error = nullptr);
  // Each object's modes as runs, as a play keeps them, evaluated on a copy
  // of document (a render shows the render visibility, 902);
  // with chunk above 0 in slices of chunk frames, each on its own copy, the
  // last slice first (as a render farm's clients do). observer, when given,
  // is told of each frame as it is rendered.
  std::optional<std::vector<ObjectTimeline>> RenderFrames(HostNode* document, int32_t first, int32_t last,
                                                          std::string* error = nullptr, int32_t chunk = 0,
                                                          const FrameObserver* observer = nullptr);

 protected:
  explicit HostPlayback(HostState& state) : state_(state) {}
  ~HostPlayback() = default;

 private:
  HostState& state_;
};

}  // namespace hostsim

#endif

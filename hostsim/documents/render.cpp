#include "hostsim/documents/render.h"

#include <algorithm>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/play_loop.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/node_copies.h"

namespace hostsim {

namespace {

struct Slice {
  int32_t first = 0;
  int32_t last = 0;
};

// The slices of first..last, last slice first: a farm gives no client the
// frames before its own, so no slice may lean on an earlier one.
std::vector<Slice> SlicesLastFirst(int32_t first, int32_t last, int32_t chunk) {
  std::vector<Slice> slices;
  if (chunk <= 0 || first > last) {
    slices.push_back({first, last});
    return slices;
  }
  for (int64_t start = first; start <= last; start += chunk) {
    const int64_t end = std::min<int64_t>(start + chunk - 1, last);
    slices.push_back({static_cast<int32_t>(start), static_cast<int32_t>(end)});
  }
  std::reverse(slices.begin(), slices.end());
  return slices;
}

}  // namespace

std::optional<std::vector<ObjectTimeline>> PlayOnCopy(HostState& state, HostNode& document, int32_t first,
                                                      int32_t last, std::string* error,
                                                      const FrameObserver* observer) {
  std::string reason;
  HostNode* copy = CopyDocument(state, document, document.name + " (render)", &reason);
  if (copy == nullptr) {
    if (error != nullptr) *error = reason;
    return std::nullopt;
  }
  std::vector<ObjectTimeline> played = EvaluateFrames(state, copy, first, last, observer);
  DeleteNode(state, copy);
  return played;
}

std::optional<std::vector<RenderedObject>> RenderFrames(HostState& state, HostNode& document, int32_t first,
                                                        int32_t last, int32_t chunk, std::string* error,
                                                        const FrameObserver* observer) {
  std::string reason;
  if (document.frame_rate <= 0) {
    reason =
        "cannot render document \"" + document.name + "\" at frame rate " + IntegerText(document.frame_rate);
    state.Message(reason);
    if (error != nullptr) *error = reason;
    return std::nullopt;
  }
  std::vector<RenderedObject> rendered;
  for (HostNode* object : ObjectsOf(&document)) rendered.push_back({object->name, {}});
  for (const Slice& slice : SlicesLastFirst(first, last, chunk)) {
    const auto played = PlayOnCopy(state, document, slice.first, slice.last, error, observer);
    if (!played) return std::nullopt;
    for (size_t index = 0; index < played->size() && index < rendered.size(); ++index) {
      for (const FrameVisibility& frame : FramesOf((*played)[index]))
        rendered[index].frames.push_back({frame.frame, frame.render});
    }
  }
  for (RenderedObject& object : rendered) {
    // Each frame was rendered once, so the order is the frames' alone.
    std::sort(object.frames.begin(), object.frames.end(),
              [](const RenderedFrame& a, const RenderedFrame& b) { return a.frame < b.frame; });
  }
  return rendered;
}

}  // namespace hostsim

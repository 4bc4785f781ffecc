/*
 * Plays a frame range on throwaway copies of a document, so the document itself is not evaluated.
 * RenderFrames cuts the range into slices, has PlayOnCopy copy, evaluate and delete for each one,
 * then joins the results into one timeline per object. Objects are matched across slices by index,
 * not by name, so a copy has to keep the document's object order.
 */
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
  // No chunking, or an empty range, still yields one slice with the bounds unchanged.
  if (chunk <= 0 || first > last) {
    slices.push_back({first, last});
    return slices;
  }
  // Counted in 64 bits, as start + chunk can pass the int32_t range when last is near its top.
  // Frames 1 to 10 with chunk 4 give 1-4, 5-8 and 9-10, returned as 9-10, 5-8, 1-4.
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

std::optional<std::vector<ObjectTimeline>> RenderFrames(HostState& state, HostNode& document, int32_t first,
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
  std::vector<std::vector<ObjectTimeline>> slices;
  for (const Slice& slice : SlicesLastFirst(first, last, chunk)) {
    auto played = PlayOnCopy(state, document, slice.first, slice.last, error, observer);
    // PlayOnCopy has already set error; slices played so far are dropped, so no partial range is
    // returned.
    if (!played) return std::nullopt;
    slices.push_back(std::move(*played));
  }
  // The slices were rendered last first: joined in frame order, a run that
  // goes on across a slice's start is one run.
  std::reverse(slices.begin(), slices.end());
  std::vector<ObjectTimeline> rendered;
  for (HostNode* object : ObjectsOf(&document)) rendered.push_back({object->name, {}});
  for (const std::vector<ObjectTimeline>& slice : slices) {
    for (size_t index = 0; index < slice.size() && index < rendered.size(); ++index) {
      ObjectTimeline& joined = rendered[index];
      for (const FrameVisibility& run : slice[index].runs) {
        // A run is kept only when a mode changes: if 1-4 ends with the same modes 5-8 starts with,
        // the earlier run simply carries on.
        if (joined.runs.empty() || joined.runs.back().editor != run.editor ||
            joined.runs.back().render != run.render)
          joined.runs.push_back(run);
      }
      if (!slice[index].runs.empty()) joined.last_frame = slice[index].last_frame;
    }
  }
  return rendered;
}

}  // namespace hostsim

/*
 * Plays a range of frames on a temporary copy of the document and collects each object's render
 * visibility per frame. A frame rate of zero or less, or a failed copy, gives no result and a
 * reason.
 */
#include "hostsim/render.h"

#include "hostsim/host.h"
#include "hostsim/host_state.h"
#include "hostsim/node_copies.h"

namespace hostsim {

std::optional<std::vector<RenderedObject>> RenderFrames(Host& host, HostState& state, HostNode& document,
                                                        int32_t first, int32_t last, std::string* error) {
  std::string reason;
  HostNode* copy = nullptr;
  if (document.frame_rate <= 0) {
    reason =
        "cannot render document \"" + document.name + "\" at frame rate " + IntegerText(document.frame_rate);
    state.Message(reason);
  } else {
    copy = CopyDocument(host, state, document, document.name + " (render)", &reason);
  }
  // Both failures leave copy null and meet here, so there is nothing to delete; error may be null.
  if (copy == nullptr) {
    if (error != nullptr) *error = reason;
    return std::nullopt;
  }
  std::vector<RenderedObject> rendered;
  for (ObjectTimeline& timeline : host.PlayFrames(copy, first, last)) {
    RenderedObject object{std::move(timeline.object), {}};
    for (const FrameVisibility& frame : timeline.frames) object.frames.push_back({frame.frame, frame.render});
    rendered.push_back(std::move(object));
  }
  host.DeleteNode(copy);
  return rendered;
}

}  // namespace hostsim

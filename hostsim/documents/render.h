// Rendering a frame range as a host renders: on a copy of the document, made
// through the same copy path as any other (so every tag gets its copy_to
// entry), evaluated frame by frame and deleted afterwards. The document
// itself is left as it was.
#ifndef KESTROVE_HOSTSIM_RENDER_H
#define KESTROVE_HOSTSIM_RENDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/abi/object_timeline.h"

struct HostNode;

namespace hostsim {

struct HostState;

// The frames first to last played on a copy of document, made as a render's
// is and deleted afterwards: every object's modes, and the document left as
// it was. Nothing, with error and a host message, when it cannot be copied.
std::optional<std::vector<ObjectTimeline>> PlayOnCopy(HostState& state, HostNode& document, int32_t first,
                                                      int32_t last, std::string* error,
                                                      const FrameObserver* observer = nullptr);

// Each object of the document with its modes (a render shows its render
// visibility) from first to last, as runs in frame order, as a play keeps
// them. With a chunk above 0 the range is
// rendered as a farm renders it: in slices of chunk frames, each on a fresh
// copy of its own, the last slice first. Nothing, with error and a host
// message, when the document cannot be copied or its frame rate is not
// positive. observer, when given, is told of each frame as it is rendered.
std::optional<std::vector<ObjectTimeline>> RenderFrames(HostState& state, HostNode& document, int32_t first,
                                                        int32_t last, int32_t chunk, std::string* error,
                                                        const FrameObserver* observer = nullptr);

}  // namespace hostsim

#endif

// Whether the first frame of a played range is a switch. A switch elsewhere
// shows as a change from the frame before; the first frame has none played
// before it, so the frame before is played on a throwaway copy of the
// document, as a render's copy is, and its modes are compared with the
// first frame's. Nothing of the document is built or written for it: no
// panel, no hook of its tags.
#ifndef KESTROVE_HOSTSIM_CLI_FIRST_FRAME_SWITCH_H
#define KESTROVE_HOSTSIM_CLI_FIRST_FRAME_SWITCH_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "hostsim/cli/script_session.h"
#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

// Each object's two modes, by its name.
using ModesByObject = std::unordered_map<std::string, hostsim::FrameVisibility>;

// Each object's modes at the frame before first; nothing when the copy cannot
// be made or first has no frame before it. Of what the copy records only the
// faults are shown (a breach, a failed allocation, a fault point): no line of
// the script asked for the rest.
std::optional<ModesByObject> ModesBefore(ScriptSession& session, HostNode* document, int32_t first);

// Some row of timeline starts in another mode than its object had before.
bool FirstFrameSwitches(const Timeline& timeline, const std::optional<ModesByObject>& before);

}  // namespace kestrove_cli

#endif

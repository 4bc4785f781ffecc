// Whether the first frame of a played range is a switch. A switch elsewhere
// shows as a change from the frame before; the first frame has none played
// before it, so it is one when a tag of the document lists it or a track of
// one of its objects changes value there.
#ifndef KESTROVE_HOSTSIM_CLI_FIRST_FRAME_SWITCH_H
#define KESTROVE_HOSTSIM_CLI_FIRST_FRAME_SWITCH_H

#include <cstdint>

#include "hostsim/cli/script_session.h"

namespace kestrove_cli {

// Reads each tag's frames from its drop-down, as the panel shows them.
bool IsSwitchFrame(ScriptSession& session, HostNode* document, int32_t frame);

}  // namespace kestrove_cli

#endif

// The words both forms of output give a write's route, a track's change and a
// key's change: "set_parameter", "inserted", "value set", ...
#ifndef KESTROVE_HOSTSIM_CLI_EFFECT_WORDS_H
#define KESTROVE_HOSTSIM_CLI_EFFECT_WORDS_H

#include "hostsim/oracle/effects.h"

namespace kestrove_cli {

const char* RouteName(hostsim::WriteRoute route);
const char* TrackActionName(hostsim::TrackAction action);
const char* KeyActionName(hostsim::KeyAction action);

}  // namespace kestrove_cli

#endif

// The values of an object's visibility parameters, editor (901) and render
// (902), by the names the host gives them: 0 shown, 1 hidden, 2 default.
#ifndef KESTROVE_HOSTSIM_CLI_VISIBILITY_MODES_H
#define KESTROVE_HOSTSIM_CLI_VISIBILITY_MODES_H

#include <cstdint>
#include <string>

#include "hostsim/host_scene.h"

namespace kestrove_cli {

// "shown", "hidden", "default", or "unknown" for any other value.
const char* ModeName(int32_t mode);
bool IsVisibilityParameter(int32_t id);
// " (shown)" after a value of parameter id when id is 901 or 902 and the
// value an integer; empty otherwise.
std::string ModeSuffix(int32_t id, const hostsim::Datum& value);

}  // namespace kestrove_cli

#endif

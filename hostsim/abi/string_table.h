// The strings the host makes for the plug-in: the string table's, and the
// stems the file name table answers.
#ifndef KESTROVE_HOSTSIM_ABI_STRING_TABLE_H
#define KESTROVE_HOSTSIM_ABI_STRING_TABLE_H

#include <string>

#include "hostsim/abi/host_state.h"

namespace hostsim {

// Null when the string fault point fails.
HostString* NewString(HostState& state, std::string text);

}  // namespace hostsim

#endif

// The host a fuzzer keeps for its whole run.
#ifndef KESTROVE_FUZZ_STARTED_HOST_H
#define KESTROVE_FUZZ_STARTED_HOST_H

#include <memory>

#include "hostsim/host.h"

namespace kestrove_fuzz {

// A stand-in host with the plug-in at plugin_path loaded, its resource loaded
// and started, and an empty effect log. The plug-in's global data stays
// writable: its coverage counters are there. Aborts when the plug-in does not
// start: no input could be judged then.
std::unique_ptr<hostsim::Host> StartedHost(const char* plugin_path);

}  // namespace kestrove_fuzz

#endif

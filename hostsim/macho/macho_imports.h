// What the stand-in host binds a dylib's imports to: its own implementations
// of the few libSystem functions a plug-in may call.
#ifndef KESTROVE_HOSTSIM_MACHO_IMPORTS_H
#define KESTROVE_HOSTSIM_MACHO_IMPORTS_H

#include <string>

namespace hostsim::macho {

inline constexpr const char* kSystemLibrary = "/usr/lib/libSystem.B.dylib";

// The address for symbol from library, or null when the host provides none.
void* FindImport(const std::string& library, const std::string& symbol);

// What sysctl's process record says of a debugger; clear unless set.
void SetTracedFlag(bool traced);

// Runs, latest first, and forgets the exit functions registered with
// ___cxa_atexit for the image whose header is at dso.
void RunExitFunctions(const void* dso);

}  // namespace hostsim::macho

#endif

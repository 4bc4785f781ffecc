// Where a library the system's loader opened keeps its writable data, in
// whole pages: for an ELF library its writable PT_LOAD segments, less the
// part the loader made read-only after relocating (RELRO), which stays as it
// left it; for a PE library its sections marked writable.
#ifndef KESTROVE_HOSTSIM_ABI_LIBRARY_DATA_PAGES_H
#define KESTROVE_HOSTSIM_ABI_LIBRARY_DATA_PAGES_H

#include <vector>

#include "hostsim/abi/global_data_guard.h"

namespace hostsim {

// handle: what dlopen or LoadLibraryW answered. Empty when the library has
// no writable data.
std::vector<DataPages> WritableDataPages(void* handle);

}  // namespace hostsim

#endif

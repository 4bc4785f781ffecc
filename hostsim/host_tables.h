// The host's C function tables. Each function is a static one that finds the
// live host through CurrentHostState(), checks the handles it is given (a
// null one gets the failure answer; a dead or foreign one is also a breach),
// passes its fault point and does the work.
#ifndef KESTROVE_HOSTSIM_HOST_TABLES_H
#define KESTROVE_HOSTSIM_HOST_TABLES_H

#include <cstdint>

#include "host/host_abi.h"

namespace hostsim {

// The block handed over at load, with version as its first word.
HostTables MakeTableBlock(int32_t version);
const HostDescriptionLibrary& DescriptionLibraryTable();
const HostIncludeListLibrary& IncludeListLibraryTable();

}  // namespace hostsim

#endif

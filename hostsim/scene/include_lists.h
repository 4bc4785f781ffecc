// Include lists: custom data of type HOST_LIBRARY_INCLUDE_LISTS in a node's
// container. Entries are weak references, so a deleted object simply stops
// resolving.
#ifndef KESTROVE_HOSTSIM_INCLUDE_LISTS_H
#define KESTROVE_HOSTSIM_INCLUDE_LISTS_H

#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/live_registry.h"

struct HostIncludeList : hostsim::Tracked<HostIncludeList> {
  std::vector<HostNodeRef> entries;
};

#endif

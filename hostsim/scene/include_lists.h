// Include lists: custom data of type HOST_LIBRARY_INCLUDE_LISTS in a node's
// container. Entries are weak references, so a deleted object simply stops
// resolving.
#ifndef KESTROVE_HOSTSIM_INCLUDE_LISTS_H
#define KESTROVE_HOSTSIM_INCLUDE_LISTS_H

#include <cstdint>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/live_registry.h"

struct HostIncludeList : hostsim::Tracked<HostIncludeList> {
  std::vector<HostNodeRef> entries;
};

namespace hostsim {

// The object at index, resolved in document; null when out of range, deleted,
// or in another document.
HostNode* IncludedObjectAt(const HostIncludeList& list, const HostNode* document, int32_t index);
// The first position whose entry resolves to object in document, or -1.
int32_t IncludedObjectPosition(const HostIncludeList& list, const HostNode* document, const HostNode* object);

}  // namespace hostsim

#endif

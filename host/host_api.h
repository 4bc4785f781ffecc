// Access to the tables the host handed over at load.
#ifndef KESTROVE_HOST_HOST_API_H
#define KESTROVE_HOST_HOST_API_H

#include "host/abi/tables.h"

namespace host {

// The host's table block; null before the first load. Every wrapper of this
// layer reads through it, and the host calls hooks only between load and end.
const HostTables* Tables();
void KeepTables(const HostTables* tables);

// Whether the host's tables are at least as long as the ones this layer was
// built with; a load with shorter ones is refused.
bool TablesLongEnough(const HostTables& tables);

// A host library's table, or null when the host has none as long as this
// layer needs (the wrappers then answer none, 0 or -1).
template <class Library>
const Library* FindLibrary(int32_t library_id) {
  return static_cast<const Library*>(Tables()->libraries->find(library_id, sizeof(Library)));
}

inline const HostDescriptionLibrary* DescriptionLibrary() {
  return FindLibrary<HostDescriptionLibrary>(HOST_LIBRARY_DESCRIPTIONS);
}

inline const HostIncludeListLibrary* IncludeListLibrary() {
  return FindLibrary<HostIncludeListLibrary>(HOST_LIBRARY_INCLUDE_LISTS);
}

}  // namespace host

#endif

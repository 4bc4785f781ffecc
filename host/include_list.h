// Include lists through the host's include-list library. Without the library
// a list is empty and finds nothing.
#ifndef KESTROVE_HOST_INCLUDE_LIST_H
#define KESTROVE_HOST_INCLUDE_LIST_H

#include "host/host_api.h"

namespace host {

inline int32_t IncludeCount(const HostIncludeList* list) {
  const HostIncludeListLibrary* library = IncludeListLibrary();
  return library ? library->count(list) : 0;
}

// The object at index, resolved in document; null for an empty or deleted entry.
inline HostNode* IncludeObjectAt(const HostIncludeList* list, HostNode* document, int32_t index) {
  const HostIncludeListLibrary* library = IncludeListLibrary();
  return library ? library->object_at(list, document, index) : nullptr;
}

// The position of object in the list, or -1.
inline int32_t IncludePosition(const HostIncludeList* list, HostNode* document, const HostNode* object) {
  const HostIncludeListLibrary* library = IncludeListLibrary();
  return library ? library->position_of(list, document, object) : -1;
}

}  // namespace host

#endif

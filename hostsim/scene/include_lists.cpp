/*
 * Reads include lists by position, resolving the weak references anew on each call.
 */
#include "hostsim/scene/include_lists.h"

#include "hostsim/scene/scene.h"

namespace hostsim {

HostNode* IncludedObjectAt(const HostIncludeList& list, const HostNode* document, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.entries.size()) return nullptr;
  HostNode* object = ResolveReference(list.entries[static_cast<size_t>(index)]);
  if (object == nullptr || object->type != NodeType::kObject || object->document != document) return nullptr;
  return object;
}

int32_t IncludedObjectPosition(const HostIncludeList& list, const HostNode* document,
                               const HostNode* object) {
  // Without this check a null object would match the first entry that no longer resolves, because
  // `IncludedObjectAt` returns null for it.
  if (object == nullptr) return -1;
  for (size_t index = 0; index < list.entries.size(); ++index) {
    if (IncludedObjectAt(list, document, static_cast<int32_t>(index)) == object)
      return static_cast<int32_t>(index);
  }
  return -1;
}

}  // namespace hostsim

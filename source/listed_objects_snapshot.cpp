#include "source/listed_objects_snapshot.h"

#include "host/include_list.h"

// The host answers a failed read as a true answer can look: no list, a count
// of 0, an entry without object. One read alone cannot tell them apart, so
// the list is read twice and taken only when both reads agree. Nothing asks
// for positions: the host finds one by walking the list, and a bake of
// thousands of objects would walk it once for each.
ListedObjectsSnapshot::Reading ListedObjectsSnapshot::Read(host::Container data, int32_t id,
                                                           HostNode* document) {
  const HostIncludeList* handle = data.IncludeList(id);
  if (data.IncludeList(id) != handle) return Reading::kUnreadable;
  if (!handle) return Reading::kRead;
  const host::IncludeList list(handle);
  if (!list.Readable()) return Reading::kUnreadable;
  const int32_t count = list.Count();
  if (count < 0) return Reading::kUnreadable;
  if (!entries_.Reserve(count, __FILE__, __LINE__)) return Reading::kNoMemory;
  for (int32_t i = 0; i < count; ++i) entries_.items[i] = list.ObjectAt(document, i);
  entries_.count = count;
  if (list.Count() != count) return Reading::kUnreadable;
  for (int32_t i = 0; i < count; ++i) {
    if (list.ObjectAt(document, i) != entries_.items[i]) return Reading::kUnreadable;
  }
  return Reading::kRead;
}

#include "source/listed_objects_snapshot.h"

#include "host/include_list.h"

// The host answers a failed read as a true answer can look: no list, a count
// of 0, an entry without object, no position. One read alone cannot tell them
// apart, so the list is read twice and taken only when both reads agree, and
// each position the host gives must hold the object it was asked for.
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
  for (int32_t i = 0; i < count; ++i) {
    HostNode* object = entries_.items[i];
    if (!object) continue;
    const int32_t first = list.PositionOf(document, object);
    if (first < 0 || first > i || entries_.items[first] != object) return Reading::kUnreadable;
  }
  return Reading::kRead;
}

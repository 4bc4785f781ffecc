// The entries of an include list a bake keys, read whole before any object
// is touched: a list the host cannot give whole leaves every object as it
// was, instead of baking those read before the failure.
#ifndef KESTROVE_SOURCE_LISTED_OBJECTS_SNAPSHOT_H
#define KESTROVE_SOURCE_LISTED_OBJECTS_SNAPSHOT_H

#include "host/container.h"
#include "host/host_array.h"

class ListedObjectsSnapshot {
 public:
  enum class Reading { kRead, kUnreadable, kNoMemory };

  ~ListedObjectsSnapshot() { entries_.Release(); }

  // Reads the include list parameter id of data, resolved in document; a tag
  // without the list has no entries.
  Reading Read(host::Container data, int32_t id, HostNode* document);

  // One slot per entry of the list, in list order: its object, or null for
  // an empty or deleted entry.
  int64_t Count() const { return entries_.count; }
  HostNode* ObjectAt(int64_t index) const { return entries_.items[index]; }

 private:
  host::HostArray<HostNode*> entries_;
};

#endif

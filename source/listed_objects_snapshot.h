// The listed objects a bake keys, read whole before any of them is touched:
// an Objects list the host cannot give whole leaves every listed object as
// it was, instead of baking those read before the failure.
#ifndef KESTROVE_SOURCE_LISTED_OBJECTS_SNAPSHOT_H
#define KESTROVE_SOURCE_LISTED_OBJECTS_SNAPSHOT_H

#include "host/container.h"
#include "host/host_array.h"

class ListedObjectsSnapshot {
 public:
  enum class Reading { kRead, kUnreadable, kNoMemory };

  ~ListedObjectsSnapshot() { entries_.Release(); }

  // Reads the include list parameter id of data, resolved in document. Each
  // object is kept once, at its first entry, and skipped (the tag's own
  // object) not at all; a tag without the list has no listed object.
  Reading Read(host::Container data, int32_t id, HostNode* document, const HostNode* skipped);

  // One slot per entry of the list, in list order: a listed object, or null
  // where the bake passes over the entry.
  int64_t Count() const { return entries_.count; }
  HostNode* At(int64_t index) const { return entries_.items[index]; }

 private:
  host::HostArray<HostNode*> entries_;
};

#endif

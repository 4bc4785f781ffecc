// The objects of a tag's include list that a bake keys, read whole before any
// of them is touched: a list the host cannot give whole leaves every follower
// as it was, instead of baking those read before the failure.
#ifndef KESTROVE_SOURCE_FOLLOWER_LIST_H
#define KESTROVE_SOURCE_FOLLOWER_LIST_H

#include "host/container.h"
#include "host/host_array.h"

class FollowerList {
 public:
  enum class Reading { kRead, kUnreadable, kNoMemory };

  ~FollowerList() { entries_.Release(); }

  // Reads the include list parameter id of data, resolved in document. Each
  // object is kept once, at its first entry, and skipped (the tag's own
  // object) not at all; a tag without the list has no follower.
  Reading Read(host::Container data, int32_t id, HostNode* document, const HostNode* skipped);

  // One slot per entry of the list, in list order: a follower, or null where
  // the bake passes over the entry.
  int64_t Count() const { return entries_.count; }
  HostNode* At(int64_t index) const { return entries_.items[index]; }

 private:
  host::HostArray<HostNode*> entries_;
};

#endif

// A set of objects in host memory, for telling an object's first entry in a
// list from a later one in constant time: open addressing over a table at
// least twice the size of the list, so a probe ends quickly.
#ifndef KESTROVE_SOURCE_OBJECT_SET_H
#define KESTROVE_SOURCE_OBJECT_SET_H

#include "host/abi/tables.h"
#include "host/host_array.h"

class ObjectSet {
 public:
  ~ObjectSet() { slots_.Release(); }

  // Empties the set with room for up to count objects; false when the host
  // has no memory for them.
  bool Reset(int64_t count);
  // Adds object (not null); false when it was already in the set.
  bool Insert(const HostNode* object);

 private:
  host::HostArray<const HostNode*> slots_;
  uint64_t mask_ = 0;
};

#endif

// A growable array in host memory. Its all-zero state is the empty array with
// no storage, so it lives in zero-filled instances as it is.
#ifndef KESTROVE_HOST_HOST_ARRAY_H
#define KESTROVE_HOST_HOST_ARRAY_H

#include "host/memory.h"

namespace host {

template <class T>
struct HostArray {
  T* items = nullptr;
  int64_t count = 0;
  int64_t capacity = 0;

  // Makes room for at least wanted elements; false (and nothing changed) when
  // the host has no memory for it.
  bool Reserve(int64_t wanted, const char* file, int32_t line) {
    if (wanted <= capacity) return true;
    if (wanted > INT64_MAX / static_cast<int64_t>(sizeof(T))) return false;
    void* block = Resize(items, static_cast<size_t>(wanted) * sizeof(T), file, line);
    if (!block) return false;
    items = static_cast<T*>(block);
    capacity = wanted;
    return true;
  }

  // Appends value; false (and nothing changed) when the storage cannot grow.
  bool Append(const T& value, const char* file, int32_t line) {
    if (count == capacity) {
      int64_t grown = capacity < 8 ? 8 : capacity + capacity / 2;
      if (!Reserve(grown, file, line)) return false;
    }
    items[count++] = value;
    return true;
  }

  // Removes the element at index, moving the later ones down; any other index
  // changes nothing.
  void RemoveAt(int64_t index) {
    if (index < 0 || index >= count) return;
    for (int64_t i = index; i + 1 < count; ++i) items[i] = items[i + 1];
    --count;
  }

  // Empties the array; the storage stays.
  void Clear() { count = 0; }

  // Returns the storage to the host.
  void Release() {
    if (capacity > 0) Free(items);
    items = nullptr;
    count = 0;
    capacity = 0;
  }
};

}  // namespace host

#endif

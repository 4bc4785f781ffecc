// Memory of the plug-in comes from the host's allocator, tagged with the
// source position that asks for it.
#ifndef KESTROVE_HOST_MEMORY_H
#define KESTROVE_HOST_MEMORY_H

#include "host/host_api.h"

namespace host {

inline void* AllocClear(size_t size, const char* file, int32_t line) {
  return Tables()->memory->alloc_clear(size, file, line);
}

inline void* Resize(void* block, size_t size, const char* file, int32_t line) {
  return Tables()->memory->resize(block, size, file, line);
}

inline void Free(void* block) {
  if (block) Tables()->memory->free_block(block);
}

// Placement construction without the C++ runtime's <new>.
struct InPlace {};

}  // namespace host

inline void* operator new(size_t, void* where, host::InPlace) noexcept {
  return where;
}

#endif

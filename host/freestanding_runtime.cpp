// What the compiler expects of a C++ runtime, for a library that has none.
// Every block comes from the host's allocator, so deletion returns it there.
#include "host/memory.h"

void operator delete(void* block) noexcept {
  host::Free(block);
}
void operator delete(void* block, size_t) noexcept {
  host::Free(block);
}

#if defined(_WIN32)
// Marks floating-point use for the MSVC toolchain.
extern "C" int _fltused = 0;
#endif

#if defined(KESTROVE_FREESTANDING)
// With no C library linked, the block fills and copies that the compiler emits
// (zeroing a record, copying a large struct) land here. no_builtin keeps the
// loops from being turned back into calls to themselves.
extern "C" __attribute__((no_builtin)) void* memset(void* destination, int value, size_t size) {
  unsigned char* bytes = static_cast<unsigned char*>(destination);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value);
  return destination;
}

extern "C" __attribute__((no_builtin)) void* memcpy(void* destination, const void* source, size_t size) {
  unsigned char* to = static_cast<unsigned char*>(destination);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < size; ++i) to[i] = from[i];
  return destination;
}

#if defined(__APPLE__)
// The macOS code generator clears blocks through the system's bzero entry.
extern "C" __attribute__((no_builtin)) void __bzero(void* destination, size_t size) {
  memset(destination, 0, size);
}
#endif
#endif

#include "source/object_set.h"

bool ObjectSet::Reset(int64_t count) {
  int64_t size = 16;
  while (size < 2 * count) size *= 2;
  if (!slots_.Reserve(size, __FILE__, __LINE__)) return false;
  for (int64_t i = 0; i < size; ++i) slots_.items[i] = nullptr;
  slots_.count = size;
  mask_ = static_cast<uint64_t>(size) - 1;
  return true;
}

// Objects are aligned blocks: the low bits say nothing, the multiply spreads
// the others over the whole word.
bool ObjectSet::Insert(const HostNode* object) {
  uint64_t slot = ((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull) >> 20;
  for (;; ++slot) {
    const HostNode*& held = slots_.items[slot & mask_];
    if (held == object) return false;
    if (!held) {
      held = object;
      return true;
    }
  }
}

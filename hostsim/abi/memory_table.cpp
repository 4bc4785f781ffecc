// The host's memory table: blocks from its tagged allocator.
#include "hostsim/abi/host_tables.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

void* MemoryAllocClear(size_t size, const char* file, int32_t line) {
  return Enter("memory.alloc_clear").allocator.AllocateClear(size, file, line);
}

void* MemoryResize(void* block, size_t size, const char* file, int32_t line) {
  HostState& state = Enter("memory.resize");
  // Null skips this test and goes on to Resize. A foreign pointer stops here, before the allocator
  // could touch it, and the caller gets null with a breach recorded.
  if (block != nullptr && !state.allocator.Holds(block)) {
    state.Breach("memory.resize: the block is not from the host's allocator");
    return nullptr;
  }
  return state.allocator.Resize(block, size, file, line);
}

void MemoryFreeBlock(void* block) {
  HostState& state = Enter("memory.free_block");
  // Free itself tells whether it held the block, so no Holds call is needed first. Freeing the
  // same block twice makes the second call a breach; freeing null does nothing.
  if (block != nullptr && !state.allocator.Free(block)) {
    state.Breach("memory.free_block: the block was freed before, or is not from the host's allocator");
  }
}

}  // namespace

const HostMemoryTable& MemoryTable() {
  static const HostMemoryTable table = {sizeof(HostMemoryTable), MemoryAllocClear, MemoryResize,
                                        MemoryFreeBlock};
  return table;
}

}  // namespace hostsim

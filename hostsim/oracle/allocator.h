// The allocator the plug-in gets: zero-filled blocks, each tagged with the
// requesting file and line, with an account of the live ones so a test can
// assert nothing leaked. The host's own objects never come from here.
#ifndef KESTROVE_HOSTSIM_ALLOCATOR_H
#define KESTROVE_HOSTSIM_ALLOCATOR_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hostsim/oracle/effects.h"
#include "hostsim/oracle/fault_points.h"

namespace hostsim {

struct LiveBlock {
  size_t size = 0;
  std::string file;
  int32_t line = 0;
  uint64_t sequence = 0;  // order of the request that made the block
};

class TaggedAllocator {
 public:
  TaggedAllocator(FaultPoints& faults, EffectLog& effects) : faults_(faults), effects_(effects) {}
  ~TaggedAllocator();
  TaggedAllocator(const TaggedAllocator&) = delete;
  TaggedAllocator& operator=(const TaggedAllocator&) = delete;

  void* AllocateClear(size_t size, const char* file, int32_t line);
  // Null block: a new block. On failure the old block stays valid and unchanged.
  void* Resize(void* block, size_t size, const char* file, int32_t line);
  // Answers false for a block this allocator does not hold (freed twice, never handed out).
  bool Free(void* block);

  bool Holds(const void* block) const { return blocks_.contains(block); }
  size_t LiveCount() const { return blocks_.size(); }
  // Live blocks in request order.
  std::vector<LiveBlock> LiveBlocks() const;
  // Each live block as "FILE:LINE (SIZE bytes)", in request order.
  std::vector<std::string> LiveBlockTexts() const;
  // Requests answered with no block so far, injected or not: a host action
  // tells by it that the plug-in went without memory while it ran.
  uint64_t FailureCount() const { return failures_; }

 private:
  void RecordFailure(size_t size, const char* file, int32_t line);

  FaultPoints& faults_;
  EffectLog& effects_;
  std::map<const void*, LiveBlock> blocks_;
  uint64_t next_sequence_ = 1;
  uint64_t failures_ = 0;
};

}  // namespace hostsim

#endif

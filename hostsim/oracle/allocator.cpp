/*
 * Hands out zeroed heap blocks and keeps a record of each live one, so that blocks still held can
 * be listed by the file and line that asked for them. AllocateClear and Resize add records and
 * Free removes them. Both allocating calls first ask faults_ whether to fail, and such failures
 * are counted and recorded in effects_ like real ones.
 */
#include "hostsim/oracle/allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hostsim {

namespace {

std::string FileText(const char* file) {
  return file != nullptr ? file : "(no file)";
}

}  // namespace

TaggedAllocator::~TaggedAllocator() {
  for (const auto& [block, info] : blocks_) std::free(const_cast<void*>(block));
}

void TaggedAllocator::RecordFailure(size_t size, const char* file, int32_t line) {
  ++failures_;
  effects_.Record(AllocationFailure{static_cast<int64_t>(size), FileText(file), line});
}

void* TaggedAllocator::AllocateClear(size_t size, const char* file, int32_t line) {
  if (faults_.Hit(FaultPoint::kAllocation)) {
    RecordFailure(size, file, line);
    return nullptr;
  }
  // Never a null answer for size 0: the plug-in may not tell "empty" from "failed".
  void* block = std::calloc(1, std::max<size_t>(size, 1));
  if (block == nullptr) {
    RecordFailure(size, file, line);
    return nullptr;
  }
  // Records the size asked for, so a request for 0 is listed as 0 although one byte was allocated.
  blocks_[block] = LiveBlock{size, FileText(file), line, next_sequence_++};
  return block;
}

void* TaggedAllocator::Resize(void* block, size_t size, const char* file, int32_t line) {
  if (block == nullptr) return AllocateClear(size, file, line);
  const auto found = blocks_.find(block);
  // An unknown block gives null without counting as an allocation failure.
  if (found == blocks_.end()) return nullptr;
  if (faults_.Hit(FaultPoint::kAllocation)) {
    RecordFailure(size, file, line);
    // The old block stays valid and recorded, as it does when realloc fails.
    return nullptr;
  }
  const size_t old_size = found->second.size;
  void* resized = std::realloc(block, std::max<size_t>(size, 1));
  if (resized == nullptr) {
    RecordFailure(size, file, line);
    return nullptr;
  }
  // realloc leaves the added bytes undefined: growing from 16 to 40 clears 24 bytes from offset
  // 16.
  if (size > old_size) std::memset(static_cast<char*>(resized) + old_size, 0, size - old_size);
  // Erased before the insert because realloc may return the same address, and erasing afterwards
  // would drop the new record.
  blocks_.erase(found);
  blocks_[resized] = LiveBlock{size, FileText(file), line, next_sequence_++};
  return resized;
}

bool TaggedAllocator::Free(void* block) {
  const auto found = blocks_.find(block);
  // Null, foreign and already freed pointers end here and do not reach std::free.
  if (found == blocks_.end()) return false;
  blocks_.erase(found);
  std::free(block);
  return true;
}

std::vector<LiveBlock> TaggedAllocator::LiveBlocks() const {
  std::vector<LiveBlock> live;
  for (const auto& [block, info] : blocks_) live.push_back(info);
  // Sequence numbers restore the order of allocation; a resized block has a fresh one and sorts as
  // newer.
  std::sort(live.begin(), live.end(),
            [](const LiveBlock& a, const LiveBlock& b) { return a.sequence < b.sequence; });
  return live;
}

std::vector<std::string> TaggedAllocator::LiveBlockTexts() const {
  std::vector<std::string> texts;
  for (const LiveBlock& block : LiveBlocks()) {
    texts.push_back(block.file + ":" + IntegerText(block.line) + " (" +
                    IntegerText(static_cast<int64_t>(block.size)) + " bytes)");
  }
  return texts;
}

}  // namespace hostsim

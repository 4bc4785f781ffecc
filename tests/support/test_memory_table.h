// A memory table of a unit test's own, standing in for the host's: it keeps
// the blocks it gave out, so that a test can see a list's block and that
// every block came back, counts the requests, and can refuse them.
#ifndef KESTROVE_TESTS_SUPPORT_TEST_MEMORY_TABLE_H
#define KESTROVE_TESTS_SUPPORT_TEST_MEMORY_TABLE_H

#include <cstdint>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "host/abi/tables.h"
#include "host/host_api.h"

namespace kestrove_test {

struct TestMemory {
  std::set<void*> live;
  int64_t requests = 0;
  bool refuse = false;
};

inline TestMemory test_memory;

inline void* TestAllocClear(size_t size, const char*, int32_t) {
  ++test_memory.requests;
  if (test_memory.refuse) return nullptr;
  void* block = std::calloc(1, size);
  test_memory.live.insert(block);
  return block;
}

inline void* TestResize(void* block, size_t size, const char*, int32_t) {
  ++test_memory.requests;
  if (test_memory.refuse) return nullptr;
  test_memory.live.erase(block);
  void* resized = std::realloc(block, size);
  test_memory.live.insert(resized);
  return resized;
}

inline void TestFreeBlock(void* block) {
  if (!block) return;
  test_memory.live.erase(block);
  std::free(block);
}

inline const HostMemoryTable kTestMemoryTable = {sizeof(HostMemoryTable), TestAllocClear, TestResize,
                                                 TestFreeBlock};

// A test of code that reaches the host only for memory: the table is the
// code's only host, fresh for each test, and every block must be back at the
// end. A test returns its own blocks in ReleaseBlocks.
class TestMemoryHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_memory = TestMemory{};
    tables_.version = HOST_API_VERSION;
    tables_.memory = &kTestMemoryTable;
    host::KeepTables(&tables_);
  }
  void TearDown() override {
    ReleaseBlocks();
    EXPECT_TRUE(test_memory.live.empty()) << "blocks not returned";
    host::KeepTables(nullptr);
  }
  virtual void ReleaseBlocks() = 0;

 private:
  HostTables tables_ = {};
};

}  // namespace kestrove_test

#endif

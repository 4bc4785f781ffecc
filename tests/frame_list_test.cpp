// The frame list, tested directly: it is pure data in host memory, so a
// small memory table of the test's own stands in for the host. The table
// shows the block the list keeps its frames in, and so the order they are
// stored in, and can refuse a request.
#include "source/frame_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "tests/support/test_memory_table.h"

namespace {

kestrove_test::TestMemory& memory = kestrove_test::test_memory;

class FrameListTest : public kestrove_test::TestMemoryHostTest {
 protected:
  void ReleaseBlocks() override {
    list.Release();
    copy.Release();
  }

  // The frames as the only live block holds them: the stored order of the
  // only list with storage.
  static std::vector<int64_t> Stored(const FrameList& of) {
    if (of.Count() == 0) return {};
    EXPECT_EQ(memory.live.size(), 1u);
    return StoredIn(*memory.live.begin(), of);
  }
  static std::vector<int64_t> StoredIn(const void* block, const FrameList& of) {
    const auto* items = static_cast<const int64_t*>(block);
    return std::vector<int64_t>(items, items + of.Count());
  }

  static std::vector<int64_t> Ascending(FrameList& of) {
    FrameList::View view = of.Ascending();
    return std::vector<int64_t>(view.frames, view.frames + view.count);
  }

  FrameList list;
  FrameList copy;
};

enum class Op { kAdd, kAddAbove, kRemoveAt, kClear, kRead };

struct Step {
  Op op;
  int64_t value = 0;
  bool answer = true;  // what the step answers; a read answers nothing
};

Step Add(int64_t frame) {
  return {Op::kAdd, frame, true};
}
Step AddAbove(int64_t frame, bool answer) {
  return {Op::kAddAbove, frame, answer};
}
Step RemoveAt(int64_t position, bool answer) {
  return {Op::kRemoveAt, position, answer};
}
Step Clear(bool answer) {
  return {Op::kClear, 0, answer};
}
Step Read() {
  return {Op::kRead};
}

struct ListCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<int64_t> stored;  // after the steps, before any further read
  std::vector<int64_t> ascending;
};

std::vector<int64_t> Shuffled() {
  std::vector<int64_t> frames;
  for (int64_t i = 0; i < 40; ++i) frames.push_back((i * 17) % 40 * 3 - 50);
  return frames;
}

std::vector<Step> AddEach(const std::vector<int64_t>& frames) {
  std::vector<Step> steps;
  for (int64_t frame : frames) steps.push_back(Add(frame));
  return steps;
}

std::vector<int64_t> Sorted(std::vector<int64_t> frames) {
  std::sort(frames.begin(), frames.end());
  return frames;
}

// The last position at or below frame by counting: the oracle of the lookups.
int64_t CountedLastAtOrBelow(const std::vector<int64_t>& ascending, int64_t frame) {
  return std::count_if(ascending.begin(), ascending.end(), [&](int64_t listed) { return listed <= frame; }) -
         1;
}

TEST_F(FrameListTest, EveryReaderSeesTheFramesAscendingAndAddsStayUnsortedUntilARead) {
  const ListCase cases[] = {
      {"empty", {}, {}, {}},
      {"added in any order stay as added", {Add(30), Add(10), Add(20)}, {30, 10, 20}, {10, 20, 30}},
      {"a read sorts in place", {Add(30), Add(10), Add(20), Read()}, {10, 20, 30}, {10, 20, 30}},
      {"one added to a sorted list waits at the end",
       {Add(30), Add(10), Add(20), Read(), Add(5)},
       {10, 20, 30, 5},
       {5, 10, 20, 30}},
      {"several added to a sorted list",
       {Add(30), Add(10), Read(), Add(0), Add(20)},
       {10, 30, 0, 20},
       {0, 10, 20, 30}},
      {"the 32-bit ends",
       {Add(INT32_MAX), Add(INT32_MIN), Add(-1), Add(0)},
       {INT32_MAX, INT32_MIN, -1, 0},
       {INT32_MIN, -1, 0, INT32_MAX}},
      {"many, shuffled", AddEach(Shuffled()), Shuffled(), Sorted(Shuffled())},
      // A removal takes an ascending position, whatever the stored order.
      {"remove from an unsorted list", {Add(30), Add(10), Add(20), RemoveAt(1, true)}, {10, 30}, {10, 30}},
      {"remove the first, then add below it",
       {Add(10), Add(20), Add(30), Read(), RemoveAt(0, true), Add(5)},
       {20, 30, 5},
       {5, 20, 30}},
      {"remove the last, then add below it",
       {Add(10), Add(20), Add(30), RemoveAt(2, true), Add(15)},
       {10, 20, 15},
       {10, 15, 20}},
      {"remove outside the list",
       {Add(20), Add(10), RemoveAt(2, false), RemoveAt(-1, false)},
       {10, 20},
       {10, 20}},
      {"remove from an empty list", {RemoveAt(0, false)}, {}, {}},
      {"clear, and clear again", {Add(10), Add(5), Clear(true), Clear(false), Add(7)}, {7}, {7}},
      {"above every listed frame",
       {AddAbove(1, true), AddAbove(5, true), AddAbove(5, false), AddAbove(3, false), AddAbove(7, true)},
       {1, 5, 7},
       {1, 5, 7}},
      {"above an unsorted list",
       {Add(30), Add(10), AddAbove(20, false), AddAbove(31, true)},
       {10, 30, 31},
       {10, 30, 31}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    list.Release();
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Op::kAdd:
          EXPECT_EQ(list.Add(step.value), step.answer) << "add " << step.value;
          break;
        case Op::kAddAbove:
          EXPECT_EQ(list.AddAbove(step.value), step.answer) << "add above " << step.value;
          break;
        case Op::kRemoveAt:
          EXPECT_EQ(list.RemoveAt(step.value), step.answer) << "remove at " << step.value;
          break;
        case Op::kClear:
          EXPECT_EQ(list.Clear(), step.answer) << "clear";
          break;
        case Op::kRead:
          list.Ascending();
          break;
      }
    }
    EXPECT_EQ(Stored(list), c.stored);
    EXPECT_EQ(list.Count(), static_cast<int64_t>(c.ascending.size()));
    EXPECT_EQ(Ascending(list), c.ascending);
    EXPECT_EQ(Stored(list), c.ascending) << "a read leaves the frames stored ascending";
    std::vector<int64_t> probes = {INT64_MIN, INT32_MIN, -1, 0, 1, INT32_MAX, INT64_MAX};
    for (int64_t frame : c.ascending) probes.insert(probes.end(), {frame - 1, frame, frame + 1});
    for (int64_t frame : probes) {
      const auto found = std::find(c.ascending.begin(), c.ascending.end(), frame);
      const int64_t position = found == c.ascending.end() ? -1 : found - c.ascending.begin();
      EXPECT_EQ(list.Find(frame), position) << "find " << frame;
      EXPECT_EQ(list.LastAtOrBelow(frame), CountedLastAtOrBelow(c.ascending, frame))
          << "at or below " << frame;
      // A hint never changes the answer, wherever it points.
      const int64_t count = static_cast<int64_t>(c.ascending.size());
      for (int64_t hint :
           {INT64_MIN, int64_t{-2}, int64_t{-1}, int64_t{0}, count / 2, count - 1, count, INT64_MAX})
        EXPECT_EQ(list.LastAtOrBelowNear(frame, hint), CountedLastAtOrBelow(c.ascending, frame))
            << "at or below " << frame << " near " << hint;
    }
  }
}

// The lookups are readers too: each sorts first, so that a position is an
// ascending one even right after an add.
TEST_F(FrameListTest, LookupsRightAfterAnAddGiveAscendingPositions) {
  for (int64_t frame : {30, 10, 20}) list.Add(frame);
  EXPECT_EQ(list.Find(20), 1);
  list.Add(5);
  EXPECT_EQ(list.LastAtOrBelow(12), 1);
  list.Add(25);
  EXPECT_EQ(list.Find(25), 3);
  EXPECT_EQ(Stored(list), (std::vector<int64_t>{5, 10, 20, 25, 30}));
}

TEST_F(FrameListTest, ACopyTakesTheStoredOrderAndStaysIndependent) {
  for (int64_t frame : {10, 20, 30}) list.Add(frame);
  list.Ascending();
  list.Add(5);
  ASSERT_EQ(memory.live.size(), 1u);
  const void* original = *memory.live.begin();
  ASSERT_TRUE(copy.CopyFrom(list));
  ASSERT_EQ(memory.live.size(), 2u);
  const void* copied = *memory.live.begin() == original ? *memory.live.rbegin() : *memory.live.begin();
  EXPECT_EQ(StoredIn(copied, copy), (std::vector<int64_t>{10, 20, 30, 5}));
  EXPECT_EQ(Ascending(copy), (std::vector<int64_t>{5, 10, 20, 30}));
  EXPECT_EQ(StoredIn(original, list), (std::vector<int64_t>{10, 20, 30, 5})) << "the copy sorted only itself";
  copy.RemoveAt(0);
  copy.Add(1);
  EXPECT_EQ(Ascending(copy), (std::vector<int64_t>{1, 10, 20, 30}));
  EXPECT_EQ(Ascending(list), (std::vector<int64_t>{5, 10, 20, 30}));

  // A copy of an empty list holds nothing and asks for no memory.
  FrameList empty;
  const int64_t requests = memory.requests;
  ASSERT_TRUE(copy.CopyFrom(empty));
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(memory.requests, requests);
}

// Without memory from the host a change answers false and leaves the list as
// it was; a copy leaves it empty.
TEST_F(FrameListTest, RefusedMemoryChangesNothing) {
  for (int64_t frame : {30, 10}) list.Add(frame);
  memory.refuse = true;
  // The first block has room for eight.
  for (int64_t frame = 100; frame < 106; ++frame) EXPECT_TRUE(list.Add(frame));
  EXPECT_FALSE(list.Add(7));
  EXPECT_FALSE(list.AddAbove(1000));
  EXPECT_FALSE(list.Reserve(64));
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(list.Find(7), -1);
  EXPECT_EQ(Ascending(list), (std::vector<int64_t>{10, 30, 100, 101, 102, 103, 104, 105}));

  for (int64_t frame : {3, 1}) copy.Add(frame);
  EXPECT_FALSE(copy.CopyFrom(list));
  EXPECT_EQ(copy.Count(), 0);
  memory.refuse = false;
}

// A pattern's unlisted frames go after the listed ones, ascending, with at
// most one request for memory; the list sorts them in at its next read.
TEST_F(FrameListTest, APatternAppendsItsUnlistedFramesAscending) {
  struct Case {
    const char* what;
    std::vector<int64_t> added;
    FramePattern pattern;
    int64_t unlisted;
    std::vector<int64_t> stored;
    std::vector<int64_t> ascending;
  };
  const Case cases[] = {
      {"onto an empty list", {}, {0, 20, 10}, 3, {0, 10, 20}, {0, 10, 20}},
      {"between listed frames",
       {40, 0, 15},
       {0, 30, 10},
       3,
       {0, 15, 40, 10, 20, 30},
       {0, 10, 15, 20, 30, 40}},
      {"above every listed frame", {5, -5}, {10, 30, 10}, 3, {-5, 5, 10, 20, 30}, {-5, 5, 10, 20, 30}},
      {"below every listed frame", {50}, {0, 20, 10}, 3, {50, 0, 10, 20}, {0, 10, 20, 50}},
      {"frames off the pattern are not its own",
       {12, 0, 5, 10},
       {0, 12, 4},
       2,
       {0, 5, 10, 12, 4, 8},
       {0, 4, 5, 8, 10, 12}},
      {"every frame listed", {10, 0}, {0, 10, 10}, 0, {0, 10}, {0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Release();
    for (int64_t frame : c.added) list.Add(frame);
    EXPECT_EQ(list.CountUnlisted(c.pattern, INT64_MAX), c.unlisted);
    const int64_t requests = memory.requests;
    EXPECT_TRUE(list.AddUnlisted(c.pattern));
    EXPECT_LE(memory.requests - requests, 1);
    EXPECT_EQ(Stored(list), c.stored);
    EXPECT_EQ(list.CountUnlisted(c.pattern, INT64_MAX), 0);
    EXPECT_EQ(Ascending(list), c.ascending);
  }
}

TEST_F(FrameListTest, APatternWithoutMemoryAddsNothing) {
  for (int64_t frame : {30, 10}) list.Add(frame);
  memory.refuse = true;
  EXPECT_FALSE(list.AddUnlisted({0, 100, 10}));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Ascending(list), (std::vector<int64_t>{10, 30}));
  EXPECT_TRUE(list.AddUnlisted({10, 30, 20})) << "nothing to add needs no memory";
  memory.refuse = false;
}

// The ends are read and the frames moved without sorting: the stored order stays.
TEST_F(FrameListTest, AShiftMovesEveryFrameInTheStoredOrder) {
  EXPECT_FALSE(list.ShiftBy(5)) << "an empty list";
  for (int64_t frame : {10, 20}) list.Add(frame);
  list.Ascending();
  for (int64_t frame : {30, -10, 25}) list.Add(frame);
  EXPECT_EQ(list.Lowest(), -10);
  EXPECT_EQ(list.Highest(), 30);
  EXPECT_FALSE(list.ShiftBy(0));
  EXPECT_TRUE(list.ShiftBy(-7));
  EXPECT_EQ(Stored(list), (std::vector<int64_t>{3, 13, 23, -17, 18}));
  EXPECT_EQ(list.Lowest(), -17);
  EXPECT_EQ(list.Highest(), 23);
  EXPECT_EQ(Ascending(list), (std::vector<int64_t>{-17, 3, 13, 18, 23}));
  // A sorted list stays sorted, and a frame added after it still sorts in.
  EXPECT_TRUE(list.ShiftBy(100));
  list.Add(100);
  EXPECT_EQ(Ascending(list), (std::vector<int64_t>{83, 100, 103, 113, 118, 123}));
}

// A reader of saved data asks for its room once; the frames it then adds,
// and a clear, ask for nothing more.
TEST_F(FrameListTest, ReservedRoomTakesTheFramesWithoutFurtherRequests) {
  ASSERT_TRUE(list.Reserve(100));
  const int64_t requests = memory.requests;
  for (int64_t frame = 0; frame < 100; ++frame) ASSERT_TRUE(list.AddAbove(frame * 2));
  EXPECT_TRUE(list.Clear());
  for (int64_t frame = 0; frame < 100; ++frame) ASSERT_TRUE(list.Add(-frame));
  EXPECT_EQ(memory.requests, requests);
  EXPECT_EQ(list.LastAtOrBelow(-99), 0);
  list.Release();
  EXPECT_TRUE(memory.live.empty());
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace

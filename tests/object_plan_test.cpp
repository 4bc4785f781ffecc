// The object plan, tested directly: list entries, the tag's object and the
// delay in, rows out. A small memory table of the test's own stands in for
// the host and can refuse a request.
#include "source/object_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "tests/support/test_memory_table.h"

namespace {

kestrove_test::TestMemory& memory = kestrove_test::test_memory;

// Objects by name: "Tag" is the tag's object, "-" an empty or deleted entry.
alignas(16) char kObjects[8][16];
const std::string kNames = "TABCDEFG";

HostNode* Object(char name) {
  return reinterpret_cast<HostNode*>(kObjects[kNames.find(name)]);
}

struct Entries {
  std::vector<HostNode*> objects;
  int64_t Count() const { return static_cast<int64_t>(objects.size()); }
  HostNode* ObjectAt(int64_t index) const { return objects[static_cast<size_t>(index)]; }
};

Entries EntriesOf(const std::string& names) {
  Entries entries;
  for (char name : names) entries.objects.push_back(name == '-' ? nullptr : Object(name));
  return entries;
}

struct Row {
  char object;
  int64_t place;
  int64_t offset;
  bool opposite;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.object << " place " << row.place << " offset " << row.offset
      << (row.opposite ? " opposite" : "");
}

std::vector<Row> RowsOf(const ObjectPlan& plan) {
  std::vector<Row> rows;
  for (int64_t i = 0; i < plan.Count(); ++i) {
    const PlanRow& row = plan.At(i);
    const size_t index = static_cast<size_t>(reinterpret_cast<char(*)[16]>(row.object) - kObjects);
    rows.push_back({kNames[index], row.place, row.offset, row.opposite});
  }
  return rows;
}

class ObjectPlanTest : public kestrove_test::TestMemoryHostTest {
 protected:
  void ReleaseBlocks() override { plan.Release(); }

  ObjectPlan plan;
};

struct PlanCase {
  const char* name;
  std::string listed;
  std::string opposite;
  int32_t delay;
  std::vector<Row> rows;
  ObjectOrder order = {kOrderListOrder, 1};
};

void PrintTo(const PlanCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class PlanTableTest : public ObjectPlanTest, public testing::WithParamInterface<PlanCase> {};

TEST_P(PlanTableTest, GivesEachObjectOncePlacedAmongThoseOnlyInTheOrder) {
  const PlanCase& c = GetParam();
  ASSERT_TRUE(plan.Make(EntriesOf(c.listed), EntriesOf(c.opposite), Object('T'), c.delay, c.order));
  EXPECT_EQ(RowsOf(plan), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlanTableTest,
    testing::Values(
        PlanCase{"EmptyLists", "", "", 5, {}},
        PlanCase{"InListOrder", "CAB", "", 5, {{'C', 1, 5, false}, {'A', 2, 10, false}, {'B', 3, 15, false}}},
        PlanCase{"NoDelay", "AB", "", 0, {{'A', 1, 0, false}, {'B', 2, 0, false}}},
        PlanCase{"NegativeDelay", "AB", "", -4, {{'A', 1, -4, false}, {'B', 2, -8, false}}},
        PlanCase{"LaterEntriesOfAnObjectTakeNoPlace",
                 "AABAC",
                 "",
                 3,
                 {{'A', 1, 3, false}, {'B', 2, 6, false}, {'C', 3, 9, false}}},
        PlanCase{"TheTagsOwnObjectTakesNoPlace", "TATB", "", 2, {{'A', 1, 2, false}, {'B', 2, 4, false}}},
        PlanCase{"DeletedEntriesTakeNoPlace", "-A--B", "", 2, {{'A', 1, 2, false}, {'B', 2, 4, false}}},
        PlanCase{"ExtremeDelayIn64Bits",
                 "AB",
                 "",
                 INT32_MIN,
                 {{'A', 1, INT32_MIN, false}, {'B', 2, 2 * int64_t{INT32_MIN}, false}}},
        PlanCase{"OppositesAreNotDelayed", "", "A-TAB", 7, {{'A', 0, 0, true}, {'B', 0, 0, true}}},
        PlanCase{"AnObjectInBothListsEndsOpposite",
                 "AB",
                 "BCB",
                 1,
                 {{'A', 1, 1, false}, {'B', 2, 2, false}, {'B', 0, 0, true}, {'C', 0, 0, true}}},
        // The shuffled places were worked out from the generator's definition
        // by a script apart from this code.
        PlanCase{"ReverseCountsFromTheLastObject",
                 "-AATB-C",
                 "C",
                 2,
                 {{'A', 3, 6, false}, {'B', 2, 4, false}, {'C', 1, 2, false}, {'C', 0, 0, true}},
                 {kOrderReverse, 1}},
        PlanCase{"RandomShufflesThePlacesFromSeed",
                 "-AATB-C",
                 "",
                 2,
                 {{'A', 2, 4, false}, {'B', 3, 6, false}, {'C', 1, 2, false}},
                 {kOrderRandom, 7}},
        PlanCase{"RandomFromANegativeSeed",
                 "ABCD",
                 "",
                 1,
                 {{'A', 1, 1, false}, {'B', 2, 2, false}, {'C', 4, 4, false}, {'D', 3, 3, false}},
                 {kOrderRandom, -5}},
        PlanCase{"AnUnknownOrderIsListOrder", "AB", "", 1, {{'A', 1, 1, false}, {'B', 2, 2, false}}, {7, 3}},
        PlanCase{"NoDelayWithRandomOrder",
                 "ABC",
                 "",
                 0,
                 {{'A', 2, 0, false}, {'B', 3, 0, false}, {'C', 1, 0, false}},
                 {kOrderRandom, 7}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A long list with every object listed twice, the second entries in reverse:
// each object keeps the place of its first entry.
TEST_F(ObjectPlanTest, PlacesOfALongListCountFirstEntriesOnly) {
  constexpr int64_t kCount = 50000;
  std::vector<char> objects(kCount);
  Entries entries;
  for (int64_t i = 0; i < kCount; ++i) entries.objects.push_back(reinterpret_cast<HostNode*>(&objects[i]));
  for (int64_t i = kCount - 1; i >= 0; --i)
    entries.objects.push_back(reinterpret_cast<HostNode*>(&objects[i]));
  ASSERT_TRUE(plan.Make(entries, Entries{}, nullptr, 2, {kOrderListOrder, 1}));
  ASSERT_EQ(plan.Count(), kCount);
  for (int64_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(plan.At(i).object, entries.objects[static_cast<size_t>(i)]);
    ASSERT_EQ(plan.At(i).offset, 2 * (i + 1));
  }
}

// A random order of a long list gives each object one place of 1 .. count,
// and the same seed the same places.
TEST_F(ObjectPlanTest, RandomOrderIsAPermutationTheSameForTheSameSeed) {
  constexpr int64_t kCount = 5000;
  std::vector<char> objects(kCount);
  Entries entries;
  for (int64_t i = 0; i < kCount; ++i) entries.objects.push_back(reinterpret_cast<HostNode*>(&objects[i]));
  std::vector<std::vector<int64_t>> places;
  for (int32_t seed : {12345, 12345, 12346}) {
    ASSERT_TRUE(plan.Make(entries, Entries{}, nullptr, 3, {kOrderRandom, seed}));
    ASSERT_EQ(plan.Count(), kCount);
    std::vector<int64_t> seen(kCount + 1, 0);
    places.emplace_back();
    for (int64_t i = 0; i < kCount; ++i) {
      const PlanRow& row = plan.At(i);
      ASSERT_GE(row.place, 1);
      ASSERT_LE(row.place, kCount);
      ASSERT_EQ(seen[static_cast<size_t>(row.place)]++, 0) << "place " << row.place << " twice";
      ASSERT_EQ(row.offset, 3 * row.place);
      places.back().push_back(row.place);
    }
  }
  EXPECT_EQ(places[0], places[1]);
  EXPECT_NE(places[0], places[2]);
}

// A plan made again takes the new lists whole: nothing of the old rows stays.
TEST_F(ObjectPlanTest, MadeAgainHoldsOnlyTheNewRows) {
  ASSERT_TRUE(plan.Make(EntriesOf("ABC"), EntriesOf("D"), Object('T'), 1, {kOrderListOrder, 1}));
  ASSERT_TRUE(plan.Make(EntriesOf("CA"), EntriesOf("A"), Object('T'), 1, {kOrderListOrder, 1}));
  EXPECT_EQ(RowsOf(plan), (std::vector<Row>{{'C', 1, 1, false}, {'A', 2, 2, false}, {'A', 0, 0, true}}));
}

TEST_F(ObjectPlanTest, WithoutMemoryItHasNoRows) {
  ASSERT_TRUE(plan.Make(EntriesOf("A"), EntriesOf(""), Object('T'), 1, {kOrderListOrder, 1}));
  memory.refuse = true;
  EXPECT_FALSE(plan.Make(EntriesOf("ABCDEFG"), EntriesOf("A"), Object('T'), 1, {kOrderListOrder, 1}));
  EXPECT_EQ(plan.Count(), 0);
}

}  // namespace

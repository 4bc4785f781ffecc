// Delay per object: the k-th listed object takes the switch rule's mode k ×
// Delay frames late, in evaluation whatever its order, and in the bake at its
// own shifted frames; at the ends of the frame range the evaluation holds the
// frame there and the bake refuses the object.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/property_seed.h"
#include "tests/support/switch_rule_model.h"
#include "tests/support/visibility_scene.h"

namespace kestrove_test {
namespace {

constexpr int32_t kTwoToThe30 = 1 << 30;

// " n/d=value": a key at frame, its time reduced as the host keeps it.
std::string Key(int64_t frame, int32_t rate, int32_t value) {
  const int64_t divisor = std::gcd(frame, static_cast<int64_t>(rate));
  return " " + std::to_string(frame / divisor) + "/" + std::to_string(rate / divisor) + "=" +
         std::to_string(value);
}

std::vector<std::string> BothTracks(const std::string& keys) {
  return {"901:" + keys, "902:" + keys};
}

// Steps of five frames: shown before 10, hidden from 10, shown from 15, ...,
// hidden from 30.
const std::vector<int32_t> kSteps = {10, 15, 20, 25, 30};

// ---- evaluation -------------------------------------------------------------------

struct DelayCase {
  const char* name;
  std::vector<int32_t> frames;
  int32_t delay;
  std::vector<std::string> listed;  // "Gone" is deleted before the evaluation
  int32_t frame;
  std::vector<std::string> writes;
  int32_t switch_value;
  int32_t shown_as;
};

void PrintTo(const DelayCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class DelayTest : public VisibilitySceneTest {};

class DelayTableTest : public DelayTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTableTest, EachListedObjectTakesTheModeOfItsShiftedFrame) {
  const DelayCase& c = GetParam();
  StartWithObjects({"A", "B", "C", "Gone"});
  for (int32_t frame : c.frames) AddFrame(frame);
  ListObjects(c.listed);
  DeleteGone();
  Set(KESTROVE_DELAY, c.delay);
  Set(KESTROVE_SWITCH, c.switch_value);
  Set(KESTROVE_SHOWN_AS, c.shown_as);
  Forget();
  EvaluateAt(c.frame);
  EXPECT_EQ(Writes(), c.writes);
}

std::vector<std::string> RenderOnly(const std::string& object, int32_t value) {
  return WritesOf(object, {HOST_OBJECT_SHOW_IN_RENDER}, value);
}
std::vector<std::string> EditorOnly(const std::string& object, int32_t value) {
  return WritesOf(object, {HOST_OBJECT_SHOW_IN_EDITOR}, value);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayTableTest,
    testing::Values(
        DelayCase{"Positive",
                  kSteps,
                  5,
                  {"A", "B", "C"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1), WritesOf("C", 0)}),
                  0,
                  0},
        DelayCase{"PositiveBeforeTheFirstListedFrame",
                  kSteps,
                  5,
                  {"A", "B", "C"},
                  12,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 0), WritesOf("C", 0)}),
                  0,
                  0},
        DelayCase{"Negative",
                  kSteps,
                  -5,
                  {"A", "B", "C"},
                  12,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1), WritesOf("C", 0)}),
                  0,
                  0},
        DelayCase{"NegativePastTheLastListedFrame",
                  kSteps,
                  -7,
                  {"A", "B", "C"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 1), WritesOf("C", 1)}),
                  0,
                  0},
        DelayCase{"NotAMultipleOfTheSpacing",
                  kSteps,
                  3,
                  {"A", "B", "C"},
                  21,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 0), WritesOf("C", 1)}),
                  0,
                  0},
        // A value from a file or a host write beyond the control's range is used as it is.
        DelayCase{"BeyondTheControlsRange",
                  kSteps,
                  20000,
                  {"A", "B", "C"},
                  20012,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 0), WritesOf("C", 0)}),
                  0,
                  0},
        DelayCase{"TheTagsObjectAndASecondEntryAreNotCounted",
                  kSteps,
                  5,
                  {"Cube", "A", "A", "B"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1)}),
                  0,
                  0},
        DelayCase{"ADeletedObjectFirstIsNotCounted",
                  kSteps,
                  5,
                  {"Gone", "A", "B"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1)}),
                  0,
                  0},
        DelayCase{"ADeletedObjectBetweenIsNotCounted",
                  kSteps,
                  5,
                  {"A", "Gone", "B"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1)}),
                  0,
                  0},
        // Zero: every entry copies the object's modes, as before the delay existed.
        DelayCase{"ZeroCopiesTheObjectToEachObjectOnce",
                  kSteps,
                  0,
                  {"Cube", "A", "A", "B"},
                  30,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 1)}),
                  0,
                  0},
        DelayCase{"RenderOnlyShownAsDefault",
                  kSteps,
                  5,
                  {"A", "B", "C"},
                  30,
                  Concat({RenderOnly("Cube", 1), RenderOnly("A", 2), RenderOnly("B", 1), RenderOnly("C", 2)}),
                  2,
                  1},
        DelayCase{"EditorOnly",
                  kSteps,
                  -5,
                  {"A", "B", "C"},
                  12,
                  Concat({EditorOnly("Cube", 1), EditorOnly("A", 0), EditorOnly("B", 1), EditorOnly("C", 0)}),
                  1,
                  0},
        // f - k × Delay is held to the 32-bit frame range.
        DelayCase{"HeldAtTheFirstFrameNumber",
                  {INT32_MIN, 0},
                  10,
                  {"A"},
                  INT32_MIN + 5,
                  Concat({WritesOf("Cube", 1), WritesOf("A", 1)}),
                  0,
                  0},
        DelayCase{"HeldAtTheLastFrameNumber",
                  {INT32_MAX},
                  -10,
                  {"A"},
                  INT32_MAX - 5,
                  Concat({WritesOf("Cube", 0), WritesOf("A", 1)}),
                  0,
                  0},
        DelayCase{"AProductBeyond32Bits",
                  {INT32_MIN, INT32_MIN + 1, -kTwoToThe30, 0},
                  kTwoToThe30,
                  {"A", "B", "C"},
                  1,
                  Concat({WritesOf("Cube", 0), WritesOf("A", 1), WritesOf("B", 0), WritesOf("C", 1)}),
                  0,
                  0},
        DelayCase{"ANegativeProductBeyond32Bits",
                  {0, kTwoToThe30, INT32_MAX - 1, INT32_MAX},
                  -kTwoToThe30,
                  {"A", "B", "C"},
                  -2,
                  Concat({WritesOf("Cube", 0), WritesOf("A", 1), WritesOf("B", 1), WritesOf("C", 0)}),
                  0,
                  0},
        DelayCase{"TheLowestDelay",
                  {INT32_MAX},
                  INT32_MIN,
                  {"A"},
                  0,
                  Concat({WritesOf("Cube", 0), WritesOf("A", 1)}),
                  0,
                  0}),
    [](const testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// Cube's modes changed by hand at an unlisted frame evaluated again: without a
// delay the listed object copies them, with one it keeps its own frame's mode.
struct HandChangeCase {
  const char* name;
  int32_t delay;
  std::vector<std::string> writes;
};

void PrintTo(const HandChangeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class HandChangeTest : public DelayTest, public testing::WithParamInterface<HandChangeCase> {};

TEST_P(HandChangeTest, OnlyWithoutADelayDoesTheListedObjectCopyTheObjectsModes) {
  StartWithObjects({"A"});
  AddFrame(10);
  ListObjects({"A"});
  Set(KESTROVE_DELAY, GetParam().delay);
  EvaluateAt(12);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_EDITOR, HOST_SHOW_DEFAULT);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_RENDER, HOST_SHOW_ON);
  Forget();
  EvaluateAt(12);
  EXPECT_EQ(Writes(), GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(Delays, HandChangeTest,
                         testing::Values(HandChangeCase{"Zero", 0, {"A 901 = 2", "A 902 = 0"}},
                                         HandChangeCase{"Five", 5, WritesOf("A", HOST_SHOW_ON)},
                                         HandChangeCase{"MinusOne", -1, WritesOf("A", HOST_SHOW_OFF)}),
                         [](const testing::TestParamInfo<HandChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// An empty frame list gives no switch rule to shift: the listed objects copy
// the object's modes as they are.
TEST_F(DelayTest, AnEmptyFrameListCopiesTheObjectsModesWhateverTheDelay) {
  StartWithObjects({"A", "B"});
  ListObjects({"A", "B"});
  Set(KESTROVE_DELAY, 5);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_EDITOR, HOST_SHOW_OFF);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_RENDER, HOST_SHOW_ON);
  Forget();
  EvaluateAt(7);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"A 901 = 1", "A 902 = 0", "B 901 = 1", "B 902 = 0"}));
}

TEST_F(DelayTest, ADeletedListedObjectMovesTheLaterOnesUpAPlace) {
  StartWithObjects({"A", "B", "C"});
  for (int32_t frame : kSteps) AddFrame(frame);
  ListObjects({"A", "B", "C"});
  Set(KESTROVE_DELAY, 5);
  EvaluateAt(30);
  ASSERT_EQ(Mode(Named("C"), HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_ON);
  host().DeleteNode(Named("A"));
  Forget();
  EvaluateAt(30);
  EXPECT_EQ(Writes(), Concat({WritesOf("Cube", 1), WritesOf("B", 0), WritesOf("C", 1)}));
  // Taking the deleted object's entry out changes no place.
  host().SetIncludeList(tag, {Named("B"), Named("C")}, KESTROVE_OBJECTS);
  Forget();
  EvaluateAt(30);
  EXPECT_EQ(Writes(), Concat({WritesOf("Cube", 1), WritesOf("B", 0), WritesOf("C", 1)}));
}

// The places follow a change of the delay or of either list at the next
// evaluation, at the same frame: nothing of the last evaluation's places stays.
enum class Change { kDelay, kOrder, kEntry, kOpposite, kOrderControl, kSeed };

struct ChangeCase {
  const char* name;
  Change change;
  std::vector<std::string> writes;
};

void PrintTo(const ChangeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class PlaceChangeTest : public DelayTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(PlaceChangeTest, TheNextEvaluationTakesThePlacesOfTheChangedTag) {
  StartWithObjects({"A", "B", "C"});
  for (int32_t frame : kSteps) AddFrame(frame);
  ListObjects({"A", "B"});
  Set(KESTROVE_DELAY, 5);
  EvaluateAt(30);
  ASSERT_EQ(Mode(Named("A"), HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_ON);
  switch (GetParam().change) {
    case Change::kDelay:
      Set(KESTROVE_DELAY, 10);
      break;
    case Change::kOrder:
      ListObjects({"B", "A"});
      break;
    case Change::kEntry:
      ListObjects({"A", "C"});
      break;
    case Change::kOpposite:
      ListOpposites({"B"});
      break;
    case Change::kOrderControl:
      Set(KESTROVE_ORDER, 1);
      break;
    case Change::kSeed:
      // Seed 3 shuffles two places into list order, seed 4 swaps them.
      Set(KESTROVE_ORDER, 2);
      Set(KESTROVE_PATTERN_SEED, 3);
      EvaluateAt(30);
      Set(KESTROVE_PATTERN_SEED, 4);
      break;
  }
  Forget();
  EvaluateAt(30);
  EXPECT_EQ(Writes(), GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PlaceChangeTest,
    testing::Values(
        ChangeCase{"Delay", Change::kDelay,
                   Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 1)})},
        ChangeCase{"Order", Change::kOrder,
                   Concat({WritesOf("Cube", 1), WritesOf("B", 0), WritesOf("A", 1)})},
        ChangeCase{"Entry", Change::kEntry,
                   Concat({WritesOf("Cube", 1), WritesOf("B", 2), WritesOf("A", 0), WritesOf("C", 1)})},
        ChangeCase{"Opposite", Change::kOpposite,
                   Concat({WritesOf("Cube", 1), WritesOf("A", 0), WritesOf("B", 1), WritesOf("B", 0)})},
        ChangeCase{"OrderControl", Change::kOrderControl,
                   Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 0)})},
        ChangeCase{"Seed", Change::kSeed, Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("B", 0)})}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Order against the places of a list with a deleted entry, a repeated one and
// the tag's own: with one listed frame at 10 and a delay of d, the object at
// place k hides from frame 10 + k d. The shuffled places were worked out from
// the generator's definition by a script apart from the plug-in.
struct OrderCase {
  const char* name;
  int32_t order;
  int32_t seed;
  int32_t delay;
  std::map<std::string, int32_t> hidden_from;
};

void PrintTo(const OrderCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class OrderTest : public DelayTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(OrderTest, OrderGivesThePlacesOfTheObjectsThatCount) {
  const OrderCase& c = GetParam();
  StartWithObjects({"A", "B", "C", "Gone"});
  AddFrame(10);
  ListObjects({"Gone", "A", "A", "Cube", "B", "C", "B"});
  DeleteGone();
  Set(KESTROVE_DELAY, c.delay);
  Set(KESTROVE_ORDER, c.order);
  Set(KESTROVE_PATTERN_SEED, c.seed);
  std::map<std::string, int32_t> hidden_from;
  for (int32_t frame = 6; frame <= 14; ++frame) {
    EvaluateAt(frame);
    for (const char* name : {"A", "B", "C"}) {
      if (!hidden_from.contains(name) && Mode(Named(name), HOST_OBJECT_SHOW_IN_EDITOR) == HOST_SHOW_OFF)
        hidden_from[name] = frame;
    }
  }
  EXPECT_EQ(hidden_from, c.hidden_from);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OrderTest,
    testing::Values(OrderCase{"ListOrder", 0, 7, 1, {{"A", 11}, {"B", 12}, {"C", 13}}},
                    OrderCase{"Reverse", 1, 7, 1, {{"A", 13}, {"B", 12}, {"C", 11}}},
                    OrderCase{"RandomFromSeed7", 2, 7, 1, {{"A", 12}, {"B", 13}, {"C", 11}}},
                    OrderCase{"RandomFromSeed1", 2, 1, 1, {{"A", 11}, {"B", 12}, {"C", 13}}},
                    OrderCase{"AnUnknownEntryIsListOrder", 5, 7, 1, {{"A", 11}, {"B", 12}, {"C", 13}}},
                    OrderCase{"ReverseWithANegativeDelay", 1, 7, -1, {{"A", 7}, {"B", 8}, {"C", 9}}},
                    OrderCase{"NoDelayNoOrder", 2, 7, 0, {{"A", 10}, {"B", 10}, {"C", 10}}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// With a delay the tag's own object is never written as a listed object, so
// it has nothing to be reset from when it leaves the list: it keeps its own
// mode, also at the frame last found unlisted.
TEST_F(DelayTest, TheTagsOwnObjectLeavingTheListKeepsItsOwnModeWithADelay) {
  StartWithObjects({"A"});
  AddFrame(10);
  ListObjects({"Cube", "A"});
  Set(KESTROVE_DELAY, 5);
  EvaluateAt(15);
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  ListObjects({"A"});
  Forget();
  EvaluateAt(15);
  EXPECT_EQ(Writes(), WritesOf("A", HOST_SHOW_OFF));
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_RENDER), HOST_SHOW_OFF);
}

// ---- the bake ------------------------------------------------------------------------

// Each listed object's keys sit at the listed frames + k × Delay, with the
// start key worked out from its own shifted first frame; both tracks alike.
struct DelayBakeCase {
  const char* name;
  std::vector<int32_t> frames;
  int32_t delay;
  std::vector<std::string> listed;          // "Gone" is deleted before the bake
  std::map<std::string, std::string> keys;  // by object, the keys of both tracks
  std::vector<std::string> baked;           // in the order the bake reaches them
};

void PrintTo(const DelayBakeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class DelayBakeTest : public DelayTest, public testing::WithParamInterface<DelayBakeCase> {};

TEST_P(DelayBakeTest, EachListedObjectGetsTheKeysOfItsShiftedFrames) {
  const DelayBakeCase& c = GetParam();
  ASSERT_EQ(rate, 25);
  StartWithObjects({"A", "B", "Gone"});
  for (int32_t frame : c.frames) AddFrame(frame);
  ListObjects(c.listed);
  DeleteGone();
  Set(KESTROVE_BAKE_OBJECTS, 1);
  Set(KESTROVE_DELAY, c.delay);
  EvaluateAt(0);
  Forget();
  Bake();
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  for (const char* name : {"Cube", "A", "B"}) {
    const auto keys = c.keys.find(name);
    EXPECT_EQ(TracksOf(name), keys == c.keys.end() ? std::vector<std::string>{} : BothTracks(keys->second))
        << name;
  }
  std::vector<std::string> changes;
  for (const std::string& name : c.baked) {
    for (const char* parameter : {" inserted 901", " inserted 902"}) changes.push_back(name + parameter);
  }
  EXPECT_EQ(TrackChanges(), changes);
}

const std::string kCubeKeys = " 0/1=0 2/5=1 1/1=0";  // frames 10 and 25 at 25 fps, starting shown

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayBakeTest,
    testing::Values(
        DelayBakeCase{"Positive",
                      {10, 25},
                      5,
                      {"A", "B"},
                      {{"Cube", kCubeKeys}, {"A", " 0/1=0 3/5=1 6/5=0"}, {"B", " 0/1=0 4/5=1 7/5=0"}},
                      {"Cube", "A", "B"}},
        // A's first shifted frame is 0 and B's -10: each start key one frame before it.
        DelayBakeCase{"Negative",
                      {10, 25},
                      -10,
                      {"A", "B"},
                      {{"Cube", kCubeKeys}, {"A", " -1/25=0 0/1=1 3/5=0"}, {"B", " -11/25=0 -2/5=1 1/5=0"}},
                      {"Cube", "A", "B"}},
        DelayBakeCase{"Zero",
                      {10, 25},
                      0,
                      {"A", "B"},
                      {{"Cube", kCubeKeys}, {"A", kCubeKeys}, {"B", kCubeKeys}},
                      {"Cube", "A", "B"}},
        DelayBakeCase{"CountedAsInEvaluation",
                      {10, 25},
                      5,
                      {"Cube", "Gone", "A", "A", "B"},
                      {{"Cube", kCubeKeys}, {"A", " 0/1=0 3/5=1 6/5=0"}, {"B", " 0/1=0 4/5=1 7/5=0"}},
                      {"Cube", "A", "B"}},
        // Nothing comes before the lowest frame number: no start key there.
        DelayBakeCase{"ShiftedOntoTheFirstFrameNumber",
                      {INT32_MIN + 5},
                      -5,
                      {"A"},
                      {{"Cube", Key(int64_t{INT32_MIN} + 4, 25, 0) + Key(int64_t{INT32_MIN} + 5, 25, 1)},
                       {"A", Key(INT32_MIN, 25, 1)}},
                      {"Cube", "A"}}),
    [](const testing::TestParamInfo<DelayBakeCase>& info) { return std::string(info.param.name); });

// B's shifted frames would leave the frame range: its bake is refused, with a
// console line, and its old tracks stay; A and the opposite object are baked.
struct EdgeCase {
  const char* name;
  std::vector<int32_t> frames;
  int32_t delay;
  std::vector<int64_t> shifted_for_a;
  const char* line;
};

void PrintTo(const EdgeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class RefusedDelayBakeTest : public DelayTest, public testing::WithParamInterface<EdgeCase> {
 protected:
  // Both tracks' keys of frames as a bake keys them, starting shown.
  static std::string KeysOf(std::vector<int64_t> frames, bool inverted) {
    std::sort(frames.begin(), frames.end());
    const int32_t shown = inverted ? HOST_SHOW_OFF : HOST_SHOW_ON;
    const int32_t hidden = inverted ? HOST_SHOW_ON : HOST_SHOW_OFF;
    std::string keys;
    if (frames.front() > INT32_MIN) keys += Key(frames.front() > 0 ? 0 : frames.front() - 1, 25, shown);
    for (size_t i = 0; i < frames.size(); ++i) keys += Key(frames[i], 25, i % 2 == 0 ? hidden : shown);
    return keys;
  }
};

TEST_P(RefusedDelayBakeTest, TheObjectWhoseShiftedFramesLeaveTheRangeKeepsItsOldTracks) {
  const EdgeCase& c = GetParam();
  ASSERT_EQ(rate, 25);
  StartWithObjects({"A", "B", "Bulb"});
  for (int32_t frame : c.frames) AddFrame(frame);
  ListObjects({"A", "B"});
  ListOpposites({"Bulb"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  EvaluateAt(0);
  Bake();
  const std::vector<int64_t> listed(c.frames.begin(), c.frames.end());
  const std::vector<std::string> old_tracks = BothTracks(KeysOf(listed, false));
  ASSERT_EQ(TracksOf("B"), old_tracks);

  Set(KESTROVE_DELAY, c.delay);
  EvaluateAt(0);
  Forget();
  Bake();
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", c.line}));
  EXPECT_EQ(TracksOf("Cube"), old_tracks);
  EXPECT_EQ(TracksOf("A"), BothTracks(KeysOf(c.shifted_for_a, false)));
  EXPECT_EQ(TracksOf("B"), old_tracks);
  EXPECT_EQ(TracksOf("Bulb"), BothTracks(KeysOf(listed, true)));
  std::vector<std::string> changes;
  for (const char* name : {"Cube", "A", "Bulb"}) {
    for (const char* parameter : {"901", "902"}) {
      changes.push_back(std::string(name) + " removed " + parameter);
      changes.push_back(std::string(name) + " inserted " + parameter);
    }
  }
  EXPECT_EQ(TrackChanges(), changes);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RefusedDelayBakeTest,
    testing::Values(
        EdgeCase{
            "PastTheLastFrameNumber",
            {10, INT32_MAX - 7},
            4,
            {14, int64_t{INT32_MAX} - 3},
            "Bake left listed object 2 unchanged: delayed by 8 frames, its keys would leave the frame range"},
        EdgeCase{"BeforeTheFirstFrameNumber",
                 {INT32_MIN + 7, 10},
                 -4,
                 {int64_t{INT32_MIN} + 3, 6},
                 "Bake left listed object 2 unchanged: delayed by -8 frames, its keys would leave the frame "
                 "range"}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---- evaluation in random orders ----------------------------------------------------

// Fixed seed, printed; lists with the tag's own object, second entries and a
// deleted object, every Switch and Shown as value, start-state changes
// between evaluations. Opposite objects, which the delay does not move, take
// the inverse of the tag's object, also when listed in Objects too.
TEST_F(DelayTest, EveryListedAndOppositeObjectFollowsItsFrameInAnyOrderOfEvaluation) {
  StartPlugin();
  const uint32_t seed = PropertySeed();
  std::cout << "delay property: seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(1, 8);
  std::uniform_int_distribution<int32_t> listed_frame(-40, 60);
  std::uniform_int_distribution<int32_t> evaluated_frame(-90, 120);
  std::uniform_int_distribution<int32_t> delay(-20, 20);
  std::uniform_int_distribution<int32_t> switch_value(-1, 3);
  std::uniform_int_distribution<int32_t> shown_as(-1, 2);
  std::uniform_int_distribution<int> entries(0, 6);
  std::uniform_int_distribution<int> coin(0, 1);
  const std::vector<std::string> pool = {"Cube", "A", "B", "C", "D", "Gone"};
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  for (int round = 0; round < 60; ++round) {
    std::vector<int32_t> frames;
    const int count = length(random);
    while (frames.size() < static_cast<size_t>(count)) {
      const int32_t frame = listed_frame(random);
      if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    const int32_t d = coin(random) != 0 ? 0 : delay(random);
    const int32_t switched = switch_value(random);
    const int32_t shown_value = shown_as(random);
    const int32_t shown = shown_value == 1 ? HOST_SHOW_DEFAULT : HOST_SHOW_ON;
    std::vector<std::string> listed(static_cast<size_t>(entries(random)));
    for (std::string& name : listed) name = pool[pick(random)];
    std::vector<std::string> opposites(static_cast<size_t>(entries(random)));
    for (std::string& name : opposites) name = pool[pick(random)];
    int32_t start_hidden = coin(random);

    HostNode* scene = host().CreateDocument("Play");
    host().SetFrameRate(scene, rate);
    std::map<std::string, HostNode*> objects;
    for (const std::string& name : pool) objects[name] = host().CreateObject(scene, name);
    HostNode* played = host().CreateTag(objects.at("Cube"), KESTROVE_PLUGIN_ID);
    ASSERT_NE(played, nullptr);
    for (int32_t frame : frames) AddFrame(frame, played);
    for (const auto& [id, names] :
         {std::pair{KESTROVE_OBJECTS, listed}, std::pair{KESTROVE_OPPOSITE, opposites}}) {
      std::vector<HostNode*> list;
      for (const std::string& name : names) list.push_back(objects.at(name));
      host().SetIncludeList(played, list, id);
    }
    host().DeleteNode(objects.at("Gone"));
    objects.erase("Gone");
    host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden);
    host().SetTagParameter(played, KESTROVE_DELAY, d);
    host().SetTagParameter(played, KESTROVE_SWITCH, switched);
    host().SetTagParameter(played, KESTROVE_SHOWN_AS, shown_value);

    // Each object's place k: 0 for the tag's object, none for one not listed.
    std::map<std::string, int64_t> place = {{"Cube", 0}};
    for (const std::string& name : listed) {
      if (name != "Gone" && !place.contains(name)) {
        const int64_t k = static_cast<int64_t>(place.size());
        place[name] = k;
      }
    }
    std::string text = "frames";
    for (int32_t frame : frames) text += " " + std::to_string(frame);
    text += ", delay " + std::to_string(d) + ", switch " + std::to_string(switched) + ", shown as " +
            std::to_string(shown_value) + ", objects";
    for (const std::string& name : listed) text += " " + name;
    text += ", opposite objects";
    for (const std::string& name : opposites) text += " " + name;
    int32_t frame = 0;
    for (int step = 0; step < 50; ++step) {
      if (random() % 8 == 0) {
        start_hidden = 1 - start_hidden;
        host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden);
      }
      // Now and then the same frame again.
      if (step % 10 != 9) frame = evaluated_frame(random);
      host().SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(rate)});
      host().Evaluate(scene);
      for (const auto& [name, object] : objects) {
        for (int32_t parameter : {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}) {
          const bool is_switched = parameter == HOST_OBJECT_SHOW_IN_EDITOR ? switched != 2 : switched != 1;
          int32_t expected = HOST_SHOW_DEFAULT;
          const bool opposite =
              name != "Cube" && std::find(opposites.begin(), opposites.end(), name) != opposites.end();
          if (is_switched && opposite) {
            expected = RuleMode(frames, start_hidden, frame) == HOST_SHOW_OFF ? shown : HOST_SHOW_OFF;
          } else if (is_switched && place.contains(name)) {
            const bool hidden = RuleMode(frames, start_hidden, frame - place.at(name) * d) == HOST_SHOW_OFF;
            expected = hidden ? HOST_SHOW_OFF : shown;
          }
          ASSERT_EQ(Mode(object, parameter), expected)
              << text << "; start hidden " << start_hidden << ", evaluation " << step << " at frame " << frame
              << ": " << name << " " << parameter;
        }
      }
    }
    host().DeleteNode(scene);
    host().effects().Clear();
  }
}

}  // namespace
}  // namespace kestrove_test

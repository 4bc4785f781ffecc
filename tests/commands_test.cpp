// The tag's buttons as the host sends them, the frame list they edit, and
// the document's time and rate that the add-current button reads.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hostsim/scene/values.h"
#include "tests/support/plugin_host.h"
#include "tests/support/property_seed.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

// kFailNextAllocation presses nothing: the host refuses the next block the
// plug-in asks for.
enum class Press { kTyped, kCurrent, kRemove, kPattern, kShift, kRemoveAll, kFailNextAllocation };

// One struct serves for each kind of press, and Run reads just the fields its kind needs, so the
// others can keep their defaults. The builders below fill it by position: a field inserted or
// moved here changes what their bare numbers mean, often without a compile error.
struct Step {
  Press press;
  int32_t value = 0;  // the typed frame, the selection or the shift
  // Seconds as a fraction, numerator first: {7, 2} is three and a half seconds.
  HostTime time{0, 1};
  int32_t rate = 25;
  int32_t from = 0;  // the pattern's From, To and Every
  int32_t to = 0;
  int32_t every = 0;
  int32_t kind = 0;  // the Pattern drop-down's entry: 1 is Random, with its Shortest gap and Seed
  int32_t shortest_gap = 1;
  int32_t seed = 1;
};

Step Typed(int32_t frame) {
  return {Press::kTyped, frame};
}
// The 0 fills the unused value field, so that time and rate land in their own places.
Step Current(HostTime time, int32_t rate) {
  return {Press::kCurrent, 0, time, rate};
}
Step Remove(int32_t selection) {
  return {Press::kRemove, selection};
}
// The 0, {0, 1} and 25 repeat the defaults to reach From, To and Every by position. Kind, shortest
// gap and seed stay at 0, 1 and 1, which makes this a regular pattern.
Step Pattern(int32_t from, int32_t to, int32_t every) {
  return {Press::kPattern, 0, {0, 1}, 25, from, to, every};
}
// The bare 1 after every is the kind, which chooses Random; the shortest gap and the seed count
// for that kind.
Step RandomPattern(int32_t from, int32_t to, int32_t every, int32_t shortest_gap, int32_t seed) {
  return {Press::kPattern, 0, {0, 1}, 25, from, to, every, 1, shortest_gap, seed};
}
Step Shift(int32_t by) {
  return {Press::kShift, by};
}
Step RemoveAll() {
  return {Press::kRemoveAll};
}
// Belongs last among the steps before the tested press: a step in between that asks the host for
// memory would use up the failure.
Step FailNextAllocation() {
  return {Press::kFailNextAllocation};
}

// Shared by the tests below: it turns a Step into host calls on the scene's one tag. Run serves
// both for preparing a list and for the press under test, so a test that checks effects clears the
// log between the two.
class CommandsTest : public PluginHostTest {
 protected:
  void SetUp() override { StartScene(); }

  // The tag's marks with the description flag since the log was last cleared.
  size_t DescriptionMarks() {
    // Flags are compared for equality, so a mark that joins the description flag with another one
    // is not counted here; ButtonTest finds such a mark through its total count of marks.
    size_t marks = 0;
    for (const hostsim::DirtyMark& mark : host().effects().Of<hostsim::DirtyMark>()) {
      if (mark.node == "Kestrove" && mark.flags == HOST_DIRTY_DESCRIPTION) ++marks;
    }
    return marks;
  }

  // Time and rate go into the document first because the plug-in reads them during the press. The
  // answer is expected to be 1 even when the press adds nothing, as in the cases with an
  // unreadable time.
  void AddCurrentAt(HostTime time, int32_t frame_rate) {
    host().SetTime(document, time);
    host().SetFrameRate(document, frame_rate);
    EXPECT_EQ(host().PressButton(tag, KESTROVE_ADD_CURRENT), 1);
  }

  // The switch has no default: a new kind of press needs its own case here, or its step would pass
  // through without doing anything.
  void Run(const Step& step) {
    switch (step.press) {
      case Press::kTyped:
        AddFrame(step.value);
        break;
      case Press::kCurrent:
        AddCurrentAt(step.time, step.rate);
        break;
      case Press::kRemove:
        RemoveSelected(step.value);
        break;
      case Press::kPattern:
        // All six parameters are written for either kind, so nothing is left over from an earlier
        // pattern: a regular one after a random one sets the kind back to 0. The writes fall
        // between the clearing of the log and the press, so they must leave no dirty mark of their
        // own, or the count of marks in ButtonTest would be off.
        host().SetTagParameter(tag, KESTROVE_PATTERN_FROM, step.from);
        host().SetTagParameter(tag, KESTROVE_PATTERN_TO, step.to);
        host().SetTagParameter(tag, KESTROVE_PATTERN_STEP, step.every);
        host().SetTagParameter(tag, KESTROVE_PATTERN_KIND, step.kind);
        host().SetTagParameter(tag, KESTROVE_PATTERN_MIN_GAP, step.shortest_gap);
        host().SetTagParameter(tag, KESTROVE_PATTERN_SEED, step.seed);
        // A refused pattern, such as From above To, also answers 1; the refusal shows in the
        // console line, not in the answer.
        EXPECT_EQ(host().PressButton(tag, KESTROVE_ADD_PATTERN), 1);
        break;
      case Press::kShift:
        host().SetTagParameter(tag, KESTROVE_SHIFT_BY, step.value);
        EXPECT_EQ(host().PressButton(tag, KESTROVE_SHIFT_FRAMES), 1);
        break;
      case Press::kRemoveAll:
        EXPECT_EQ(host().PressButton(tag, KESTROVE_REMOVE_ALL), 1);
        break;
      case Press::kFailNextAllocation:
        // Counts from now, so 1 is the very next allocation. The failure stays armed when the
        // effect log is cleared, which lets it be set up before the press it is meant for.
        host().faults().Arm(FaultPoint::kAllocation, 1);
        break;
    }
  }
};

// One press on a prepared list with all that it should leave behind. The entries are filled by
// position, so a new field belongs at the end or needs a change in each case below.
struct ButtonCase {
  const char* name;
  // Run in order before the log is cleared; their console lines and marks are not part of what is
  // expected.
  std::vector<Step> before;
  Step press;
  std::vector<int64_t> listed;  // ascending, as the next reader sees them
  std::vector<std::string> console;
  // Description marks from the press alone. A refused press mostly still expects 1; removing from
  // an empty list expects 0.
  size_t marks;
  // The state after the press, which can come from an earlier step: the pending reset is not part
  // of the log and outlives its clearing.
  bool reset_pending;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes. It has to stay in the namespace of the struct.
void PrintTo(const ButtonCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

// The four groups of cases on buttons that edit the list share this class; each case gets a fresh
// fixture and so starts with a new scene.
class ButtonTest : public CommandsTest, public testing::WithParamInterface<ButtonCase> {};

// Typed one by one, in the order given.
std::vector<Step> TypedFrames(std::initializer_list<int32_t> frames) {
  std::vector<Step> steps;
  for (int32_t frame : frames) steps.push_back(Typed(frame));
  return steps;
}

// Both ends count when the steps meet them: Range(0, 100, 10) gives 11 frames. A step of 0 or less
// would not end the loop when from is at most to.
std::vector<int64_t> Range(int64_t from, int64_t to, int64_t every) {
  std::vector<int64_t> frames;
  for (int64_t frame = from; frame <= to; frame += every) frames.push_back(frame);
  return frames;
}

TEST_P(ButtonTest, ButtonsEditTheListAndMarkTheTag) {
  const ButtonCase& c = GetParam();
  for (const Step& step : c.before) Run(step);
  // Drops the lines and marks of the preparing steps, so that what follows counts the tested press
  // alone.
  host().effects().Clear();
  Run(c.press);
  EXPECT_EQ(ConsoleLines(), c.console);
  EXPECT_EQ(DescriptionMarks(), c.marks);
  // The check above counts description marks on the tag, this one marks of any kind on any node;
  // both giving the same number shows that nothing else was marked.
  EXPECT_EQ(host().effects().Count<hostsim::DirtyMark>(), c.marks) << "no other mark";
  EXPECT_EQ(ResetsSelectionAtNextBuild(), c.reset_pending);
  // Compares the order too, so a list saved in the order of typing would fail even with the right
  // frames in it.
  EXPECT_EQ(SavedFrames(tag), c.listed);
}

// Current frames are time times rate, cut to a whole number: 7/2 s at 24 fps is 84, and 1/60 s at
// 30 fps is 0.5, which gives 0. A refused add still marks the tag but asks for no reset, while a
// refused removal from a list with frames leaves the reset pending. After a failed allocation the
// old list must be whole, as with the eight frames that stay when the ninth finds no room.
INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonTest,
    testing::Values(
        ButtonCase{"TypedFrame", {}, Typed(25), {25}, {}, 1, false},
        ButtonCase{"TypedFrameAlreadyListed",
                   {Typed(25)},
                   Typed(25),
                   {25},
                   {"Given frame already defined 25"},
                   1,
                   false},
        ButtonCase{"NegativeFrameSortsFirst", {Typed(10), Typed(20)}, Typed(-5), {-5, 10, 20}, {}, 1, false},
        ButtonCase{"NegativeFrameAlreadyListed",
                   {Typed(-5)},
                   Typed(-5),
                   {-5},
                   {"Given frame already defined -5"},
                   1,
                   false},
        ButtonCase{"CurrentFrameAtASixtiethOfASecondAt30Fps", {}, Current({1, 60}, 30), {0}, {}, 1, false},
        ButtonCase{"CurrentFrameAtThreeAndAHalfSecondsAt24Fps",
                   {Typed(100)},
                   Current({7, 2}, 24),
                   {84, 100},
                   {},
                   1,
                   false},
        ButtonCase{"CurrentFrameAlreadyListed",
                   {Typed(84)},
                   Current({7, 2}, 24),
                   {84},
                   {"Given frame already defined 84"},
                   1,
                   false},
        ButtonCase{"RemoveInRange", {Typed(10), Typed(20), Typed(30)}, Remove(1), {10, 30}, {}, 1, true},
        ButtonCase{"RemoveOutOfRange",
                   {Typed(10), Typed(20), Typed(30)},
                   Remove(5),
                   {10, 20, 30},
                   {"No frame at position 5; nothing was removed"},
                   1,
                   true},
        // One past the last entry: positions count from 0, as the drop-down's keys.
        ButtonCase{"RemoveJustPastTheList",
                   {Typed(10), Typed(20), Typed(30)},
                   Remove(3),
                   {10, 20, 30},
                   {"No frame at position 3; nothing was removed"},
                   1,
                   true},
        ButtonCase{"RemoveAtANegativeKey",
                   {Typed(10), Typed(20), Typed(30)},
                   Remove(-1),
                   {10, 20, 30},
                   {"No frame at position -1; nothing was removed"},
                   1,
                   true},
        // The last frame removed leaves the reset pending; a press on the empty
        // list keeps it so and marks nothing.
        ButtonCase{"RemoveOnAnEmptyList", {Typed(10), Remove(0)}, Remove(0), {}, {}, 0, true},
        ButtonCase{"TypedFrameWithoutMemory",
                   {FailNextAllocation()},
                   Typed(25),
                   {},
                   {"Not enough memory to add frame 25; nothing was added"},
                   1,
                   false},
        // Eight frames fill the list's first block; the ninth needs a bigger one.
        ButtonCase{"TypedFrameBeyondAFullBlock",
                   {Typed(80), Typed(70), Typed(60), Typed(50), Typed(40), Typed(30), Typed(20), Typed(10),
                    FailNextAllocation()},
                   Typed(-5),
                   {10, 20, 30, 40, 50, 60, 70, 80},
                   {"Not enough memory to add frame -5; nothing was added"},
                   1,
                   false},
        ButtonCase{"CurrentFrameWithoutMemory",
                   {FailNextAllocation()},
                   Current({7, 2}, 24),
                   {},
                   {"Not enough memory to add frame 84; nothing was added"},
                   1,
                   false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The regular pattern -7 to 5 by 4 stops at 5, as 9 would pass To. From 0 to 40 by 10 there are
// five frames; 20 and 40 are listed, so three are added. In the random lists the gaps run from the
// shortest gap to twice Every less that gap, 2 to 6 for Every 4 and shortest 2; a shortest gap of
// 8 above an Every of 3 gives steps of 8. A regular pattern over the limit reports its exact
// count, a random one just "more than", since its drawing stops early.
INSTANTIATE_TEST_SUITE_P(
    AddFrames, ButtonTest,
    testing::Values(
        ButtonCase{
            "TheDefaultPattern", {}, Pattern(0, 100, 10), Range(0, 100, 10), {"Added 11 frames"}, 1, false},
        ButtonCase{"NeverPastTo", {}, Pattern(-7, 5, 4), {-7, -3, 1, 5}, {"Added 4 frames"}, 1, false},
        ButtonCase{"EveryWiderThanTheRange", {}, Pattern(3, 9, 50), {3}, {"Added 1 frame"}, 1, false},
        ButtonCase{"OneAddedOneListed",
                   TypedFrames({5}),
                   Pattern(0, 5, 5),
                   {0, 5},
                   {"Added 1 frame, 1 already defined"},
                   1,
                   false},
        // Frames off the pattern and outside it do not count as already defined.
        ButtonCase{"DuplicatesSkipped",
                   TypedFrames({40, 25, 20, -10, 60}),
                   Pattern(0, 40, 10),
                   {-10, 0, 10, 20, 25, 30, 40, 60},
                   {"Added 3 frames, 2 already defined"},
                   1,
                   false},
        ButtonCase{"EveryFrameListedAlready",
                   TypedFrames({10, 0, 5}),
                   Pattern(0, 10, 5),
                   {0, 5, 10},
                   {"Added 0 frames, 3 already defined"},
                   1,
                   false},
        ButtonCase{"FromAboveTo",
                   TypedFrames({5}),
                   Pattern(10, 9, 1),
                   {5},
                   {"Pattern needs From <= To and Every >= 1"},
                   1,
                   false},
        ButtonCase{
            "EveryZero", {}, Pattern(0, 10, 0), {}, {"Pattern needs From <= To and Every >= 1"}, 1, false},
        ButtonCase{"EveryNegative",
                   {},
                   Pattern(0, 10, -2),
                   {},
                   {"Pattern needs From <= To and Every >= 1"},
                   1,
                   false},
        // Random patterns: the frames worked out from the generator's
        // definition by a script apart from the plug-in.
        ButtonCase{"RandomFromSeed7",
                   {},
                   RandomPattern(0, 30, 4, 2, 7),
                   {0, 4, 10, 13, 18, 24, 26},
                   {"Added 7 frames"},
                   1,
                   false},
        ButtonCase{"RandomFromSeed123",
                   {},
                   RandomPattern(-20, 20, 6, 3, 123),
                   {-20, -14, -6, 3, 7, 16, 19},
                   {"Added 7 frames"},
                   1,
                   false},
        ButtonCase{"RandomSkipsListedFrames",
                   TypedFrames({4, 5, 26}),
                   RandomPattern(0, 30, 4, 2, 7),
                   {0, 4, 5, 10, 13, 18, 24, 26},
                   {"Added 5 frames, 2 already defined"},
                   1,
                   false},
        ButtonCase{"RandomTheSameSeedTwice",
                   {RandomPattern(0, 30, 4, 2, 7)},
                   RandomPattern(0, 30, 4, 2, 7),
                   {0, 4, 10, 13, 18, 24, 26},
                   {"Added 0 frames, 7 already defined"},
                   1,
                   false},
        ButtonCase{"RandomShortestGapAboveEvery",
                   {},
                   RandomPattern(0, 20, 3, 8, 9),
                   {0, 8, 16},
                   {"Added 3 frames"},
                   1,
                   false},
        ButtonCase{"RandomNeedsOrderToo",
                   {},
                   RandomPattern(10, 9, 4, 2, 7),
                   {},
                   {"Pattern needs From <= To and Every >= 1"},
                   1,
                   false},
        // Its 100001st frame is 400393.
        ButtonCase{"RandomOneTooMany",
                   {},
                   RandomPattern(0, 400393, 4, 2, 7),
                   {},
                   {"Pattern would add more than 100000 frames; at most 100000 can be added at once"},
                   1,
                   false},
        // Drawn only as far as the limit, though it spans the 32-bit range.
        ButtonCase{"RandomOverThe32BitRange",
                   TypedFrames({5}),
                   RandomPattern(INT32_MIN, INT32_MAX, 1, 1, 1),
                   {5},
                   {"Pattern would add more than 100000 frames; at most 100000 can be added at once"},
                   1,
                   false},
        ButtonCase{"AtMostAHundredThousand",
                   {},
                   Pattern(0, 99999, 1),
                   Range(0, 99999, 1),
                   {"Added 100000 frames"},
                   1,
                   false},
        // Frames listed already do not count against the limit.
        ButtonCase{"AHundredThousandBesideOneListed",
                   TypedFrames({3}),
                   Pattern(0, 100000, 1),
                   Range(0, 100000, 1),
                   {"Added 100000 frames, 1 already defined"},
                   1,
                   false},
        ButtonCase{"OneTooMany",
                   TypedFrames({-3}),
                   Pattern(0, 100000, 1),
                   {-3},
                   {"Pattern would add 100001 frames; at most 100000 can be added at once"},
                   1,
                   false},
        ButtonCase{"TheWholeRange",
                   {},
                   Pattern(-1000000, 1000000, 1),
                   {},
                   {"Pattern would add 2000001 frames; at most 100000 can be added at once"},
                   1,
                   false},
        ButtonCase{"ListFull",
                   {Typed(5), FailNextAllocation()},
                   Pattern(0, 100, 10),
                   {5},
                   {"Not enough memory to add 11 frames; nothing was added"},
                   1,
                   false},
        ButtonCase{"NoMemoryForOne",
                   {FailNextAllocation()},
                   Pattern(7, 7, 1),
                   {},
                   {"Not enough memory to add 1 frame; nothing was added"},
                   1,
                   false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// A shift moves the whole list or nothing. INT32_MAX - 4 plus 5 is one past the last frame, so the
// other two frames stay put as well, though they would fit; the message names the frame that does
// not. The 32-bit ends themselves are allowed: INT32_MAX - 5 plus 5 is just INT32_MAX. An empty
// list is reported before a shift of 0, as the case with both shows.
INSTANTIATE_TEST_SUITE_P(
    ShiftFrames, ButtonTest,
    testing::Values(
        ButtonCase{"Later",
                   TypedFrames({30, 10, 20}),
                   Shift(12),
                   {22, 32, 42},
                   {"Shifted 3 frames by 12"},
                   1,
                   false},
        ButtonCase{"EarlierPastZero",
                   TypedFrames({10, 3}),
                   Shift(-15),
                   {-12, -5},
                   {"Shifted 2 frames by -15"},
                   1,
                   false},
        ButtonCase{"OneFrame", TypedFrames({10}), Shift(1), {11}, {"Shifted 1 frame by 1"}, 1, false},
        ButtonCase{
            "ByZero", TypedFrames({10}), Shift(0), {10}, {"Nothing to shift: Shift by is 0"}, 1, false},
        ButtonCase{"AnEmptyList", {}, Shift(5), {}, {"Nothing to shift: the frame list is empty"}, 1, false},
        ButtonCase{
            "AnEmptyListByZero", {}, Shift(0), {}, {"Nothing to shift: the frame list is empty"}, 1, false},
        ButtonCase{"UpToTheLastFrame",
                   TypedFrames({INT32_MAX - 5, 0}),
                   Shift(5),
                   {5, INT32_MAX},
                   {"Shifted 2 frames by 5"},
                   1,
                   false},
        ButtonCase{"DownToTheFirstFrame",
                   TypedFrames({0, INT32_MIN + 5}),
                   Shift(-5),
                   {INT32_MIN, -5},
                   {"Shifted 2 frames by -5"},
                   1,
                   false},
        ButtonCase{"PastTheLastFrame",
                   TypedFrames({INT32_MAX - 4, 0, INT32_MAX - 9}),
                   Shift(5),
                   {0, INT32_MAX - 9, INT32_MAX - 4},
                   {"Shift by 5 would take frame 2147483643 out of the frame range"},
                   1,
                   false},
        ButtonCase{"BeforeTheFirstFrame",
                   TypedFrames({7, INT32_MIN + 2, INT32_MIN + 9}),
                   Shift(-3),
                   {INT32_MIN + 2, INT32_MIN + 9, 7},
                   {"Shift by -3 would take frame -2147483646 out of the frame range"},
                   1,
                   false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// Clearing a list with frames gives one line, one mark and a pending reset of the selection,
// whatever the number of frames. On an empty list the press is silent and leaves no reset. The
// pattern 0 to 50 by 5 makes the 11 frames of the last case.
INSTANTIATE_TEST_SUITE_P(
    RemoveAllFrames, ButtonTest,
    testing::Values(
        ButtonCase{"ThreeFrames", TypedFrames({20, 10, 30}), RemoveAll(), {}, {"Removed 3 frames"}, 1, true},
        ButtonCase{"OneFrame", TypedFrames({20}), RemoveAll(), {}, {"Removed 1 frame"}, 1, true},
        ButtonCase{"AnEmptyList", {}, RemoveAll(), {}, {}, 0, false},
        ButtonCase{"AfterAPattern", {Pattern(0, 50, 5)}, RemoveAll(), {}, {"Removed 11 frames"}, 1, true}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

struct ShortcutCase {
  const char* name;
  Step press;
  // Empty when the press left the list as it was, so that the evaluation has nothing new to write.
  std::vector<std::string> writes;  // at the next evaluation at the same frame
};

void PrintTo(const ShortcutCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class UnlistedFrameShortcutTest : public CommandsTest, public testing::WithParamInterface<ShortcutCase> {};

// The document stays on frame 5, found unlisted: evaluations there write
// nothing until a press changes the list.
TEST_P(UnlistedFrameShortcutTest, AChangedListShowsAtTheSameFrame) {
  // Frame 0 is listed so that frame 5 lies after a listed frame without being one itself.
  const ShortcutCase& c = GetParam();
  AddFrame(0);
  EvaluateAt(5);
  host().effects().Clear();
  // The second evaluation at frame 5 must already be silent. Without this check the cases that
  // expect no writes, and those that expect new ones, would prove nothing about the press.
  EvaluateAt(5);
  ASSERT_EQ(Writes(), std::vector<std::string>{});
  Run(c.press);
  // Drops the press's own effects, leaving just the writes of the evaluation that follows.
  host().effects().Clear();
  EvaluateAt(5);
  EXPECT_EQ(Writes(), c.writes);
}

// Starting shown, positions alternate Off and On, and Off is written as 1, On as 0. Adding 5 to
// {0} puts it at position 1, so On and 0. Shifting {0} by 5 puts 5 at position 0, so Off and 1.
// Adding 0 again or shifting by 0 changes nothing, and the evaluation stays silent.
INSTANTIATE_TEST_SUITE_P(
    Presses, UnlistedFrameShortcutTest,
    testing::Values(ShortcutCase{"PatternAddsTheFrame", Pattern(5, 5, 1), {"Cube 901 = 0", "Cube 902 = 0"}},
                    ShortcutCase{"PatternAddsNothing", Pattern(0, 0, 1), {}},
                    ShortcutCase{"ShiftOntoTheFrame", Shift(5), {"Cube 901 = 1", "Cube 902 = 1"}},
                    ShortcutCase{"ShiftByZero", Shift(0), {}}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

// Whatever the list held and in whatever order it was typed, Add frames
// leaves it the union of the old list and the pattern, and counts both parts.
TEST_F(CommandsTest, AddFramesLeavesTheUnionOfTheListAndThePattern) {
  const uint32_t seed = PropertySeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(0, 25);
  // The range is narrow beside up to 25 typed frames, so typed duplicates and patterns that hit
  // listed frames come up often.
  std::uniform_int_distribution<int32_t> frame(-150, 150);
  std::uniform_int_distribution<int32_t> every_of(1, 40);
  // The loop is bound by time, not by a count: the same seed repeats the same cases in the same
  // order, but a slower machine gets through fewer of them. The case number in a failure tells how
  // far to go.
  const auto budget = std::chrono::milliseconds(1000);
  const auto started = std::chrono::steady_clock::now();
  int cases = 0;
  while (std::chrono::steady_clock::now() - started < budget) {
    ++cases;
    // All rounds share one scene, so each must empty the list first; on an empty list, as in the
    // first round, this does nothing.
    Run(RemoveAll());
    // A set, because typing a frame twice is refused and leaves it listed once.
    std::set<int64_t> old_list;
    for (int i = length(random); i > 0; --i) {
      const int32_t typed = frame(random);
      AddFrame(typed);
      old_list.insert(typed);
    }
    const int32_t from = frame(random);
    // Keeps From at most To, so no drawn pattern is refused. A drawn To below From turns into a
    // pattern of one frame.
    const int32_t to = std::max(from, frame(random));
    const int32_t every = every_of(random);
    // Typing may have logged refusals and the clearing its own line; the check below expects the
    // pattern's line alone.
    host().effects().Clear();
    Run(Pattern(from, to, every));
    std::set<int64_t> expected = old_list;
    int64_t added = 0;
    // insert reports true just for a frame not yet in the set, so added counts the pattern's new
    // frames while the set grows into the union.
    for (int64_t f = from; f <= to; f += every) added += expected.insert(f).second ? 1 : 0;
    // The pattern's length less the new frames. From 0 to 10 by 4 there are 10 / 4 + 1 = 3 frames;
    // with 4 listed, 2 are added and 1 was already defined.
    const int64_t listed = (to - from) / every + 1 - added;
    // The wording is singular for exactly 1, so 0 reads "0 frames", and the second part is left
    // out when no pattern frame was listed.
    const std::string line = "Added " + std::to_string(added) + (added == 1 ? " frame" : " frames") +
                             (listed > 0 ? ", " + std::to_string(listed) + " already defined" : "");
    ASSERT_EQ(SavedFrames(tag), std::vector<int64_t>(expected.begin(), expected.end()))
        << "case " << cases << ": list " << testing::PrintToString(old_list) << ", From " << from << " To "
        << to << " Every " << every;
    ASSERT_EQ(ConsoleLines(), std::vector<std::string>{line}) << "case " << cases;
  }
  // Printed on success too, so that a run's seed and its number of cases can be seen without a
  // failure.
  std::cout << "pattern property: seed " << seed << ", " << cases << " cases\n";
}

// The limit of a press counts a random pattern's frames as they are drawn:
// from seed 7 with gaps of 2 to 6, the 100000th frame is 400387 and the next
// 400393 (worked out by a script apart from the plug-in).
TEST_F(CommandsTest, ARandomPatternAddsAtMostAHundredThousandFrames) {
  host().effects().Clear();
  // To is one below the frame that would be the 100001st, so the pattern holds exactly as many
  // frames as a press may add.
  Run(RandomPattern(0, 400392, 4, 2, 7));
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Added 100000 frames"});
  const std::vector<int64_t> frames = SavedFrames(tag);
  // Stops the test on a wrong size, as front and back below are undefined on an empty vector.
  ASSERT_EQ(frames.size(), 100000u);
  EXPECT_EQ(frames.front(), 0);
  // As the first frame is 0, this one over the 99999 gaps is the average gap checked at the end:
  // 400387 / 99999 is about 4.004.
  EXPECT_EQ(frames.back(), 400387);
  for (size_t i = 1; i < frames.size(); ++i) {
    const int64_t gap = frames[i] - frames[i - 1];
    ASSERT_TRUE(gap >= 2 && gap <= 6) << "gap " << gap << " before " << frames[i];
  }
  // On average Every, give or take the draw.
  EXPECT_NEAR(static_cast<double>(frames.back()) / static_cast<double>(frames.size() - 1), 4.0, 0.02);
}

TEST_F(CommandsTest, TheTypedFrameStaysForTheNextPress) {
  host().effects().Clear();
  AddFrame(25);
  // Pressed without setting the frame again. Had the first press changed the parameter, another
  // frame would be added here instead of 25 being refused.
  EXPECT_EQ(host().PressButton(tag, KESTROVE_ADD_FRAME), 1);
  EXPECT_EQ(host().IntParameter(tag, KESTROVE_FRAME), 25);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Given frame already defined 25"});
  // One mark for the add and one for the refusal.
  EXPECT_EQ(DescriptionMarks(), 2u);
}

TEST_F(CommandsTest, OtherMessagesAndOtherParametersAnswerTrueAndDoNothing) {
  AddFrame(10);
  // Past the end of a one-frame list: nothing is removed, but the reset is left pending, and the
  // end of the test checks that none of the messages used it up.
  RemoveSelected(7);
  // A frame not in the list, so that a message wrongly taken for the add button would show as a
  // second frame in the save.
  host().SetTagParameter(tag, KESTROVE_FRAME, 40);
  host().effects().Clear();
  // A button message under another type must not be taken for a press.
  HostParamId add_frame = hostsim::OneLevelId(KESTROVE_ADD_FRAME);
  HostButtonMessage press{&add_frame};
  for (int32_t type : {0, 1, 17, 19, -18}) {
    EXPECT_EQ(host().SendMessage(tag, type, &press), 1) << "type " << type;
    // The same types without data: the plug-in must answer them without reading the pointer.
    EXPECT_EQ(host().SendMessage(tag, type, nullptr), 1) << "type " << type;
  }
  // The right type, but with no button message behind it, is ignored too.
  EXPECT_EQ(host().SendMessage(tag, HOST_MESSAGE_BUTTON_COMMAND, nullptr), 1);
  // Real button messages that carry ids of other parameters, among them the frame field and the
  // list, which sit beside the buttons on the tag.
  const int32_t not_buttons[] = {
      0,    KESTROVE_START_HIDDEN,     KESTROVE_FRAME, KESTROVE_FRAME_LIST, KESTROVE_OBJECTS,
      1015, HOST_OBJECT_SHOW_IN_EDITOR};
  for (int32_t parameter : not_buttons) {
    EXPECT_EQ(host().PressButton(tag, parameter), 1) << "parameter " << parameter;
  }
  EXPECT_EQ(host().effects().all().size(), 0u) << testing::PrintToString(host().effects().all());
  EXPECT_EQ(SavedFrames(tag), std::vector<int64_t>{10});
  EXPECT_TRUE(ResetsSelectionAtNextBuild());
  // No tracks on the cube shows that none of the messages set off a bake.
  EXPECT_TRUE(host().Tracks(cube).empty());
}

TEST_F(CommandsTest, TheBakeButtonBakesTheTagsDocumentOnceAndLeavesTheTagAlone) {
  // A second document with another rate, so that taking the rate from the wrong document gives a
  // different key time.
  HostNode* other = host().CreateDocument("Other");
  host().SetFrameRate(other, 30);
  host().SetFrameRate(document, 25);
  AddFrame(30);
  AddFrame(10);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 0);
  host().effects().Clear();
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  EXPECT_EQ(host().effects().Count<hostsim::DirtyMark>(), 0u);
  EXPECT_EQ(host().effects().Count<hostsim::ParameterWrite>(), 0u);
  EXPECT_EQ(host().effects().Count<hostsim::TrackChange>(), 2u) << "one new track per parameter";
  std::vector<hostsim::TrackView> tracks = host().Tracks(cube);
  ASSERT_EQ(tracks.size(), 2u);
  // Two listed frames give three keys; the last one belongs to frame 30. The size is checked first
  // because the lines below index into the keys.
  ASSERT_EQ(tracks[0].keys.size(), 3u);
  // Frame 30 at the tag's document's 25 fps, not the other's 30.
  EXPECT_EQ(tracks[0].keys[2].time.numerator, 6);
  // 30 / 25 is 6/5 of a second in lowest terms; at 30 fps the same frame would lie at 1/1.
  EXPECT_EQ(tracks[0].keys[2].time.denominator, 5);
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{10, 30}));
  // The typed frame is still the last one entered, 10, and the starting state is as set above: the
  // bake writes to the cube's tracks, not to the tag's parameters.
  EXPECT_EQ(host().IntParameter(tag, KESTROVE_FRAME), 10);
  EXPECT_EQ(host().IntParameter(tag, KESTROVE_START_HIDDEN), 0);
  EXPECT_FALSE(ResetsSelectionAtNextBuild());
}

// ---- the frame list ---------------------------------------------------------

struct ListCase {
  const char* name;
  // Typed and Remove steps only: the test sends any other kind to RemoveSelected with its value.
  std::vector<Step> steps;
  bool read_after;                 // a reader by position runs after the steps
  std::vector<int64_t> ascending;  // once 25 is added after them
};

void PrintTo(const ListCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

std::vector<ListCase> ListCases() {
  const std::vector<Step> thirty_ten_twenty = {Typed(30), Typed(10), Typed(20)};
  // Takes the steps by value and returns the longer copy, so the shared three frames stay the same
  // for the next case.
  auto then = [](std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
  };
  // Removal goes by ascending position: from 30, 10, 20 position 1 is frame 20, leaving 10 and 30.
  // Counted in typing order it would be 10, and the last case would end as 20, 25, 30. The case
  // with both 32-bit ends catches an ordering that subtracts frames and overflows.
  return {
      {"AppendedUnsorted", thirty_ten_twenty, false, {10, 20, 25, 30}},
      {"AReaderSorts", thirty_ten_twenty, true, {10, 20, 25, 30}},
      {"FramesAddedLater", then(thirty_ten_twenty, {Typed(0), Typed(5)}), false, {0, 5, 10, 20, 25, 30}},
      {"AFrameAddedLaterSortsIn", then(thirty_ten_twenty, {Typed(5)}), true, {5, 10, 20, 25, 30}},
      {"NegativesBeforeZero", {Typed(7), Typed(-3), Typed(0)}, true, {-3, 0, 7, 25}},
      {"The32BitEnds", {Typed(INT32_MAX), Typed(INT32_MIN), Typed(-1)}, true, {INT32_MIN, -1, 25, INT32_MAX}},
      // The refused 20 is the reader that sorts before each removal.
      {"RemoveInRangeKeepsTheOrder", then(thirty_ten_twenty, {Typed(20), Remove(1)}), false, {10, 25, 30}},
      {"RemoveTheLast", then(thirty_ten_twenty, {Typed(20), Remove(2)}), false, {10, 20, 25}},
      {"RemovePastTheEnd", then(thirty_ten_twenty, {Typed(20), Remove(3)}), false, {10, 20, 25, 30}},
      {"RemoveAtMinusOne", then(thirty_ten_twenty, {Typed(20), Remove(-1)}), false, {10, 20, 25, 30}},
      // The selection is an ascending position even when no reader sorted the list since the last add.
      {"RemoveFromAnUnsortedList", then(thirty_ten_twenty, {Remove(1)}), false, {10, 25, 30}},
  };
}

// The drop-down's labels for frames listed ascending, starting shown.
std::vector<std::string> LabelsStartingShown(const std::vector<int64_t>& ascending) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < ascending.size(); ++i) {
    // The mode follows the position, not the frame number: {10, 20} gives "Frame Off - 10" and
    // "Frame On - 20".
    labels.push_back((i % 2 == 0 ? "Frame Off - " : "Frame On - ") + std::to_string(ascending[i]));
  }
  return labels;
}

class FrameListOrderTest : public CommandsTest, public testing::WithParamInterface<ListCase> {};

// Whatever order the frames came in, and whether or not a reader ran since
// the last add or removal, a frame added next takes its place for every
// reader: the drop-down, then the save.
TEST_P(FrameListOrderTest, FrameListKeepsItsOrderForEveryReader) {
  const ListCase& c = GetParam();
  for (const Step& step : c.steps) {
    if (step.press == Press::kTyped) {
      AddFrame(step.value);
    } else {
      RemoveSelected(step.value);
    }
  }
  // The evaluation looks frames up by position and so makes the list sorted before 25 arrives.
  // Without it the add may meet a list still in typing order.
  if (c.read_after) EvaluateAt(0);
  // None of the cases types 25, so this is a new frame in each of them and not a refusal.
  AddFrame(25);
  // The labels are read before the save, so they cannot profit from a list that the save has put
  // in order.
  EXPECT_EQ(FrameLabels(tag), LabelsStartingShown(c.ascending));
  EXPECT_EQ(SavedFrames(tag), c.ascending);
}

INSTANTIATE_TEST_SUITE_P(Lists, FrameListOrderTest, testing::ValuesIn(ListCases()),
                         [](const testing::TestParamInfo<ListCase>& info) {
                           return std::string(info.param.name);
                         });

// Whether a frame is listed shows in the add's refusal; its position in the
// mode the evaluation writes (starting shown: Off, On, Off by position). An
// unlisted frame takes the mode of the listed frame below it.
TEST_F(CommandsTest, LookupsFindListedFramesAtTheirAscendingPositions) {
  for (int32_t frame : {30, 10, 20}) AddFrame(frame);
  struct Case {
    int32_t frame;
    bool listed;
    std::vector<std::string> writes;
  };
  // Off is written as 1 and On as 0. Frame 15 takes the mode of 10 at position 0, so 1; frame 25
  // that of 20 at position 1, so 0; frame -10 has nothing below it and takes the starting state,
  // shown, so 0.
  const Case cases[] = {
      {20, true, {"Cube 901 = 0", "Cube 902 = 0"}},  {10, true, {"Cube 901 = 1", "Cube 902 = 1"}},
      {30, true, {"Cube 901 = 1", "Cube 902 = 1"}},  {15, false, {"Cube 901 = 1", "Cube 902 = 1"}},
      {25, false, {"Cube 901 = 0", "Cube 902 = 0"}}, {-10, false, {"Cube 901 = 0", "Cube 902 = 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    host().effects().Clear();
    EvaluateAt(c.frame);
    EXPECT_EQ(Writes(), c.writes);
  }
  // A loop of its own, after all evaluations: adding 15, 25 and -10 moves the positions that the
  // first loop depends on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    host().effects().Clear();
    AddFrame(c.frame);
    // A refusal prints one line and a new frame none, so the number of lines tells whether the
    // lookup found the frame.
    EXPECT_EQ(ConsoleLines().size(), c.listed ? 1u : 0u);
  }
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{-10, 10, 15, 20, 25, 30}));
}

TEST_F(CommandsTest, AFrameReadAs32BitsIsStoredWithItsSign) {
  AddFrame(-5);
  // Widened without its sign, -5 would be saved as 4294967291.
  EXPECT_EQ(SavedFrames(tag), std::vector<int64_t>{-5});
}

// ---- the document's time and rate -------------------------------------------

struct TimeReadCase {
  const char* name;
  HostTime time;
  int32_t rate;
  // Without a value both reads succeed, and nth is not used.
  std::optional<FaultPoint> failing;
  int64_t nth;  // the call of failing that fails, counted from the press
  std::vector<int64_t> listed;
};

void PrintTo(const TimeReadCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class AddCurrentTest : public CommandsTest, public testing::WithParamInterface<TimeReadCase> {};

// A frame the host cannot tell adds nothing, not frame 0, marks nothing and
// says so.
TEST_P(AddCurrentTest, AddCurrentReadsTheDocumentsTimeAndRateThroughTheHost) {
  const TimeReadCase& c = GetParam();
  host().effects().Clear();
  // Armed before AddCurrentAt sets time and rate, so nth holds as a count from the press just as
  // long as those two setters do not pass through the failing point themselves.
  if (c.failing) host().faults().Arm(*c.failing, c.nth);
  AddCurrentAt(c.time, c.rate);
  EXPECT_EQ(SavedFrames(tag), c.listed);
  if (c.failing) {
    // Shows that the armed failure was really met. A wrong nth would otherwise look like a plug-in
    // that copes.
    EXPECT_EQ(host().faults().Failures(*c.failing), 1);
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Cannot read the current frame; nothing was added"});
    EXPECT_EQ(DescriptionMarks(), 0u);
  } else {
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{});
    // A readable frame gives one mark and no line, even where it comes out as 0: -1/60 s at 30 fps
    // is -0.5, cut to 0, which is a real frame and is added.
    EXPECT_EQ(DescriptionMarks(), 1u);
  }
}

// The press asks the description library for the button's id first, then
// for the time's id and the rate's.
INSTANTIATE_TEST_SUITE_P(
    Times, AddCurrentTest,
    testing::Values(TimeReadCase{"BothReads", {7, 2}, 24, std::nullopt, 0, {84}},
                    TimeReadCase{"TimeUnreadable", {20, 25}, 25, FaultPoint::kDocumentTimeRead, 1, {}},
                    TimeReadCase{"RateUnreadable", {20, 25}, 25, FaultPoint::kFrameRateRead, 1, {}},
                    TimeReadCase{"TimeIdUnmade", {20, 25}, 25, FaultPoint::kParamIdCreate, 1, {}},
                    TimeReadCase{"RateIdUnmade", {20, 25}, 25, FaultPoint::kParamIdCreate, 2, {}},
                    TimeReadCase{"ValueUnmade", {20, 25}, 25, FaultPoint::kValueCreate, 1, {}},
                    TimeReadCase{"NoLibraryForTheTimeId", {20, 25}, 25, FaultPoint::kLibraryFind, 2, {}},
                    TimeReadCase{"NoLibraryForTheRateId", {20, 25}, 25, FaultPoint::kLibraryFind, 3, {}},
                    TimeReadCase{"TimeHeldUnnormalised", {14, 4}, 24, std::nullopt, 0, {84}},
                    TimeReadCase{"NegativeTimeTruncatesTowardZero", {-1, 60}, 30, std::nullopt, 0, {0}},
                    TimeReadCase{"NegativeTime", {-1, 30}, 30, std::nullopt, 0, {-1}}),
    [](const testing::TestParamInfo<TimeReadCase>& info) { return std::string(info.param.name); });

// While the host tells no frame, every press refuses with the same line, not
// as frame 0 already listed; the first readable press adds the frame.
TEST_F(CommandsTest, WhileBothReadsFailAddCurrentAddsNothingThenTheFrameOnceReadable) {
  // With 0 listed, a failed read taken for frame 0 would print "already defined 0" and not the
  // expected refusal.
  AddFrame(0);
  host().effects().Clear();
  // With and_later the point keeps failing after the first call, so the second press meets the
  // same trouble as the first.
  host().faults().Arm(FaultPoint::kDocumentTimeRead, 1, /*and_later=*/true);
  host().faults().Arm(FaultPoint::kFrameRateRead, 1, /*and_later=*/true);
  AddCurrentAt({7, 2}, 24);
  AddCurrentAt({7, 2}, 24);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>(2, "Cannot read the current frame; nothing was added"));
  EXPECT_EQ(DescriptionMarks(), 0u);
  EXPECT_EQ(SavedFrames(tag), std::vector<int64_t>{0});
  // Without this both reads would go on failing and the last press would be refused as well.
  host().faults().DisarmAll();
  AddCurrentAt({7, 2}, 24);
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{0, 84}));
}

}  // namespace
}  // namespace kestrove_test

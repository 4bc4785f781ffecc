// Values at the edge of what the host can hand the tag: frames at the ends of
// the 32-bit range, a frame list of a million frames, Objects lists whose
// objects come and go, and document times no frame rate divides sensibly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/mode_writes.h"
#include "tests/support/plugin_host.h"
#include "tests/support/switch_rule_model.h"

namespace kestrove_test {
namespace {

// frame/rate in lowest terms, the sign on the numerator, by exact integer arithmetic.
HostTime ReducedTime(int64_t frame, int64_t rate) {
  // std::gcd never returns a negative number, so with a positive rate the numerator keeps the
  // sign. The parameters are 64-bit because the magnitude of INT32_MIN does not fit in 32 bits.
  // Frame -2147483648 at rate 30 has divisor 2 and gives -1073741824/15.
  const int64_t divisor = std::gcd(frame, rate);
  return HostTime{static_cast<double>(frame / divisor), static_cast<double>(rate / divisor)};
}

class HostileValuesTest : public PluginHostTest {
 protected:
  void PressAddCurrent() { EXPECT_EQ(host().PressButton(tag, KESTROVE_ADD_CURRENT), 1); }
  // Takes the time as a raw numerator and denominator and applies no frame rate, so a test can
  // evaluate at times that are no whole frame.
  void EvaluateAtTime(HostTime time) {
    host().SetTime(document, time);
    host().Evaluate(document);
  }
  // The list as saved: distinct frames in ascending order, at most most_frames.
  void ExpectDistinctFrames(size_t most_frames) {
    const std::vector<int64_t> frames = SavedFrames(tag);
    // greater_equal makes adjacent_find stop at the first neighbours that are equal or descending,
    // so one search covers both duplicates and wrong order. A list of no frames or one frame
    // passes.
    EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end(), std::greater_equal<int64_t>()), frames.end())
        << testing::PrintToString(frames);
    EXPECT_LE(frames.size(), most_frames);
  }
};

// ---- the ends of the 32-bit range ----------------------------------------------

const std::vector<int32_t> kLimitFrames = {INT32_MIN, INT32_MIN + 1, -1, 1, INT32_MAX - 1, INT32_MAX};

// Adds both ends of the range and their neighbours, repeats the two ends, then checks the saved
// list, the button for the current time and the modes written at the listed frames.
TEST_F(HostileValuesTest, FramesAtTheLimitsAreListedEvaluatedAndRefused) {
  rate = 30;
  StartScene();
  // The frames go in from highest to lowest, so the ascending list checked below cannot come from
  // the order of insertion.
  for (auto frame = kLimitFrames.rbegin(); frame != kLimitFrames.rend(); ++frame) AddFrame(*frame);
  AddFrame(INT32_MAX);
  AddFrame(INT32_MIN);
  EXPECT_EQ(ConsoleLines().back(), "Given frame already defined -2147483648");
  host().BuildPanel(tag);
  // Equality with the six frames also shows that the two repeated adds left no second entry.
  EXPECT_EQ(SavedFrames(tag), std::vector<int64_t>(kLimitFrames.begin(), kLimitFrames.end()));

  // The current time at the last frame of the range is that frame.
  host().SetTime(document, HostTime{static_cast<double>(INT32_MAX), static_cast<double>(rate)});
  // The time 2147483647/30 has to convert back to frame 2147483647 exactly. If it were off by one
  // below, it would name the listed neighbour and the console line would differ. A refused
  // duplicate still answers 1 to the press.
  PressAddCurrent();
  EXPECT_EQ(ConsoleLines().back(), "Given frame already defined 2147483647");

  for (size_t position = 0; position < kLimitFrames.size(); ++position) {
    SCOPED_TRACE(kLimitFrames[position]);
    // Clearing first leaves just this evaluation's writes for the exact comparison below.
    host().effects().Clear();
    EvaluateAt(kLimitFrames[position]);
    const std::string mode = std::to_string(ModeAtPosition(position, 0));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = " + mode, "Cube 902 = " + mode}));
  }
}

class LimitKeysTest : public HostileValuesTest, public testing::WithParamInterface<int32_t> {};

// Converts the limit frames to keys and compares them with times worked out independently by
// ReducedTime, at several frame rates.
TEST_P(LimitKeysTest, KeysAtTheLimitsSitAtTheirExactlyReducedTimes) {
  const int32_t frame_rate = GetParam();
  rate = frame_rate;
  StartScene();
  for (int32_t frame : kLimitFrames) AddFrame(frame);
  // This 1 matches the second argument of ModeAtPosition below. The two must change together, or
  // the expected modes no longer fit the tag.
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
  EvaluateAt(0);
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);

  struct Key {
    HostTime time;
    int32_t value;
  };
  // The lowest frame number is listed: nothing comes before it, so no start key.
  std::vector<Key> expected;
  for (size_t position = 0; position < kLimitFrames.size(); ++position) {
    // At rate 24, frame -2147483648 shares the divisor 8 and becomes -268435456/3, while
    // 2147483647 is prime and stays over 24.
    expected.push_back({ReducedTime(kLimitFrames[position], frame_rate), ModeAtPosition(position, 1)});
  }
  // The rates are positive, so comparing quotients orders the times correctly. Even at 60 the
  // neighbouring limit frames are 1/60 apart near 35.8 million, far more than the rounding of a
  // double.
  std::sort(expected.begin(), expected.end(), [](const Key& first, const Key& second) {
    return first.time.numerator / first.time.denominator < second.time.numerator / second.time.denominator;
  });
  const std::vector<hostsim::TrackView> tracks = host().Tracks(cube);
  ASSERT_EQ(tracks.size(), 2u);
  for (const hostsim::TrackView& track : tracks) {
    // A fatal check, because the loop below indexes the track's keys by the expected count. It
    // also rejects an extra start key.
    ASSERT_EQ(track.keys.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Numerator and denominator are compared separately, so a time of equal value that is not in
      // lowest terms fails, such as 2/30 for 1/15.
      EXPECT_EQ(track.keys[i].time.numerator, expected[i].time.numerator) << "key " << i;
      EXPECT_EQ(track.keys[i].time.denominator, expected[i].time.denominator) << "key " << i;
      EXPECT_EQ(track.keys[i].value, expected[i].value) << "key " << i;
    }
  }
}

// Rate 1 is the case where no frame can be reduced further, since the divisor is 1 throughout.
INSTANTIATE_TEST_SUITE_P(Rates, LimitKeysTest, testing::Values(1, 24, 25, 30, 60),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "At" + std::to_string(info.param) + "Fps";
                         });

// ---- a million frames ----------------------------------------------------------

TEST_F(HostileValuesTest, AMillionFramesAreListedShownEvaluatedAndBaked) {
  // The frames run in steps of two from -500000 to 1499998, so they are all even and each odd
  // number between them is unlisted.
  constexpr int32_t kCount = 1'000'000;
  constexpr int32_t kFirst = -500'000;
  StartScene();
  // Ascending presses: each new frame lands at the end of the sorted list.
  for (int32_t i = 0; i < kCount; ++i) {
    host().SetTagParameter(tag, KESTROVE_FRAME, kFirst + 2 * i);
    host().PressButton(tag, KESTROVE_ADD_FRAME);
    // Empties the log now and then so a million presses do not pile up in it. The last clearing is
    // at press 983040, so the single console line expected below also shows that the accepted
    // presses after it printed nothing.
    if (i % 65536 == 0) host().effects().Clear();
  }
  AddFrame(kFirst + 2 * 1000);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Given frame already defined -498000"});
  const int32_t last = kFirst + 2 * (kCount - 1);

  const hostsim::Panel panel = host().BuildPanel(tag);
  auto list = std::find_if(
      panel.parameters.begin(), panel.parameters.end(),
      [](const hostsim::PanelParameter& parameter) { return parameter.id == KESTROVE_FRAME_LIST; });
  // Must be fatal, since list is dereferenced on the next line.
  ASSERT_NE(list, panel.parameters.end());
  ASSERT_EQ(list->entries.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(list->entries.front().label, "Frame Off - -500000");
  // Modes alternate from Off at position 0, so the last position, 999999, is odd and reads On.
  EXPECT_EQ(list->entries.back().label, "Frame On - " + std::to_string(last));

  struct Case {
    int32_t frame;
    int32_t mode;
  };
  // The cases jump back and forth in time, so a result carried over from the previous evaluation
  // would show. Frame 0 is at position 250000, which is even and therefore Off. Before the first
  // frame the mode is the opposite of the first frame's, hence On.
  const Case cases[] = {{kFirst - 1, HOST_SHOW_ON}, {kFirst, HOST_SHOW_OFF}, {kFirst + 2, HOST_SHOW_ON},
                        {last, HOST_SHOW_ON},       {0, HOST_SHOW_OFF},      {kFirst - 100, HOST_SHOW_ON}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    host().effects().Clear();
    EvaluateAt(c.frame);
    const std::string mode = std::to_string(c.mode);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = " + mode, "Cube 902 = " + mode}));
  }
  host().effects().Clear();
  EvaluateAt(1);  // unlisted, between 0 (position 250000) and 2
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1"}));

  host().effects().Clear();
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  host().effects().Clear();
  const std::vector<hostsim::TrackView> tracks = host().Tracks(cube);
  ASSERT_EQ(tracks.size(), 2u);
  for (const hostsim::TrackView& track : tracks) {
    // One key for each listed frame plus the start key.
    ASSERT_EQ(track.keys.size(), static_cast<size_t>(kCount) + 1);
    // The start key, a frame before the first listed frame -500000.
    EXPECT_EQ(track.keys.front().time.numerator, -500001);
    EXPECT_EQ(track.keys.front().time.denominator, 25);
    EXPECT_EQ(track.keys.front().value, HOST_SHOW_ON);
    EXPECT_EQ(track.keys[1].time.numerator, -20000);  // -500000/25
    EXPECT_EQ(track.keys[1].value, HOST_SHOW_OFF);
    // 1499998 has no factor 5, so its time stays over 25, unlike the first frame's, which reduces
    // to a whole number.
    EXPECT_EQ(track.keys.back().time.numerator, last);
    EXPECT_EQ(track.keys.back().time.denominator, 25);
    EXPECT_EQ(track.keys.back().value, HOST_SHOW_ON);
  }
}

// ---- Objects lists whose objects come and go --------------------------------

TEST_F(HostileValuesTest, ObjectsListEntriesThatNameNoObjectAreSkipped) {
  StartScene();
  AddFrame(10);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  HostNode* gone = host().CreateObject(document, "Gone");
  HostNode* cone = host().CreateObject(document, "Cone");
  HostNode* elsewhere_document = host().CreateDocument("Other");
  HostNode* elsewhere = host().CreateObject(elsewhere_document, "Elsewhere");
  // Four entries, of which two will name nothing usable: one object is deleted after the list is
  // set, the other lives in another document. The entry after them, Cone, must still be reached.
  host().SetIncludeList(tag, {sphere, gone, elsewhere, cone});
  host().DeleteNode(gone);
  host().effects().Clear();
  EvaluateAt(10);
  // The tag's own object comes first and the listed objects follow in list order, so this
  // comparison pins the order too.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1", "Sphere 901 = 1",
                                                "Sphere 902 = 1", "Cone 901 = 1", "Cone 902 = 1"}));
  // Shrinking to the empty entries alone hands back only the objects that exist.
  host().SetIncludeList(tag, {elsewhere});
  host().effects().Clear();
  EvaluateAt(10);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1", "Sphere 901 = 2",
                                                "Sphere 902 = 2", "Cone 901 = 2", "Cone 902 = 2"}));
  EXPECT_EQ(Mode(elsewhere, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_DEFAULT);
}

// An object deleted after an evaluation is never written again, also when a
// new object takes its place in memory; the newcomer is not in the list.
TEST_F(HostileValuesTest, ObjectsDeletedBetweenEvaluationsAreNeverWritten) {
  // Repeats one cycle three times: evaluate with a member, delete it, evaluate again, then shrink
  // the list.
  StartScene();
  AddFrame(10);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  HostNode* cone = host().CreateObject(document, "Cone");
  host().SetIncludeList(tag, {sphere, cone});
  EvaluateAt(10);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Saved before the deletion and used afterwards purely as an address to compare, never to
    // reach the node.
    const void* old_address = cone;
    host().DeleteNode(cone);
    std::vector<HostNode*> newcomers;
    // Creates up to eight objects and stops as soon as one lands on the old address. Reuse is not
    // guaranteed, and the checks below hold with or without it.
    for (int attempt = 0; attempt < 8 && (newcomers.empty() || newcomers.back() != old_address); ++attempt) {
      newcomers.push_back(host().CreateObject(document, "Newcomer"));
    }
    host().effects().Clear();
    // At the listed frame and past it alike.
    EvaluateAt(round % 2 == 0 ? 10 : 11);
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1", "Sphere 901 = 1", "Sphere 902 = 1"}));
    // The list shrinks: only the surviving member goes back to the default.
    host().SetIncludeList(tag, {});
    host().effects().Clear();
    EvaluateAt(10);
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1", "Sphere 901 = 2", "Sphere 902 = 2"}));
    for (HostNode* newcomer : newcomers)
      EXPECT_EQ(Mode(newcomer, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_DEFAULT);
    // Puts a fresh member in the list and evaluates it, so the next round again starts with an
    // object the tag has written.
    cone = host().CreateObject(document, "Cone");
    host().SetIncludeList(tag, {sphere, cone});
    EvaluateAt(10);
  }
}

TEST_F(HostileValuesTest, TheTagsOwnObjectInItsListKeepsTheModesItHolds) {
  StartScene();
  AddFrame(10);
  // The tag's own object is listed twice, yet the exact list below allows one pair of writes for
  // it.
  host().SetIncludeList(tag, {cube, cube});
  host().effects().Clear();
  EvaluateAt(10);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube 901 = 1", "Cube 902 = 1"}));
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// ---- times no frame rate divides sensibly ----------------------------------

struct HostileTime {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  HostTime time;
};

// GoogleTest finds this through the namespace of its argument and uses it to show the parameter in
// messages.
void PrintTo(const HostileTime& test_case, std::ostream* os) {
  *os << hostsim::TimeText(test_case.time);
}

class HostileTimeTest : public HostileValuesTest, public testing::WithParamInterface<HostileTime> {};

// Pins no particular frame for these times. It asks that the list stay sorted and distinct, that
// converting still answers 1, and that mode writes come in pairs.
TEST_P(HostileTimeTest, HugeAndTinyTimesGiveOneFrameAndSoundWrites) {
  const HostTime& time = GetParam().time;
  StartScene();
  AddFrame(INT32_MAX);
  AddFrame(INT32_MIN);
  AddFrame(0);
  host().SetIncludeList(tag, {cube});
  EvaluateAtTime(time);
  host().SetTime(document, time);
  PressAddCurrent();
  // The second press happens at the same time as the first, so it must not add another frame.
  PressAddCurrent();
  // Three frames were listed by hand and the current time can add at most one. For 0/0.5 the time
  // is zero, whose frame is already listed.
  ExpectDistinctFrames(4);
  EvaluateAtTime(time);
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  host().BuildPanel(tag);
  ExpectModeWritesInPairs(host());
}

INSTANTIATE_TEST_SUITE_P(
    Times, HostileTimeTest,
    testing::Values(
        HostileTime{"OneOverATinyDenominator", {1, 1e-300}}, HostileTime{"HugeNumerator", {1e300, 1}},
        HostileTime{"FiveOverAHalf", {5, 0.5}}, HostileTime{"MinusFiveOverAHalf", {-5, 0.5}},
        HostileTime{"ZeroOverAHalf", {0, 0.5}}, HostileTime{"OneOverZero", {1, 0}},
        HostileTime{"HugeNegativeNumerator", {-1e300, 1}}, HostileTime{"TinyNumerator", {1e-300, 1}},
        HostileTime{"OneOverAHugeDenominator", {1, 1e300}}, HostileTime{"SevenOverAThousandth", {7, 1e-3}},
        HostileTime{"TenToThe18OverThree", {1e18, 3}}, HostileTime{"MinusTenToThe18OverSeven", {-1e18, 7}},
        HostileTime{"TwoBillionOverNineTenths", {2e9, 0.9}},
        HostileTime{"OneOverATinyNegativeDenominator", {1, -1e-300}}),
    [](const testing::TestParamInfo<HostileTime>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test

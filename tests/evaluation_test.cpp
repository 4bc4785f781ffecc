// The tag's evaluation through the stand-in host: the switch at listed frames,
// the start-state change, the listed objects, and the host answers it survives.
#include <algorithm>
#include <optional>

#include "tests/support/fault_point_printer.h"
#include "tests/support/mode_writes.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

class EvaluationTest : public PluginHostTest {
 protected:
  void StartWithFrames(std::initializer_list<int32_t> frames, int32_t start_hidden = 0) {
    StartScene();
    for (int32_t frame : frames) AddFrame(frame);
    host().SetTagParameter(tag, KESTROVE_START_HIDDEN, start_hidden);
  }
  // What the next step writes, from a clean log.
  void Forget() { host().effects().Clear(); }
  std::vector<int64_t> DirtyFlags() {
    std::vector<int64_t> flags;
    for (const hostsim::DirtyMark& mark : host().effects().Of<hostsim::DirtyMark>())
      flags.push_back(mark.flags);
    return flags;
  }
  // The start state the tag took over shows in the drop-down: a tag that
  // starts shown is hidden from its first listed frame, 10 here.
  std::string FirstLabelFor(int32_t start_hidden) {
    return start_hidden != 0 ? "Frame On - 10" : "Frame Off - 10";
  }
  // The tag's execute entry as the host calls it, with any object.
  int32_t Execute(HostNode* object) {
    const hostsim::RegisteredPlugin* plugin = host().FindPlugin(KESTROVE_PLUGIN_ID);
    return plugin->record.execute(host().TagInstance(tag), tag, document, object);
  }
};

std::vector<std::string> ModeWrites(const std::string& object, int32_t mode) {
  return {object + " 901 = " + std::to_string(mode), object + " 902 = " + std::to_string(mode)};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- the switch rule over a timeline ------------------------------------------

class SwitchTableTest : public EvaluationTest, public testing::WithParamInterface<int32_t> {};

TEST_P(SwitchTableTest, FramesZeroToFortyFollowTheSwitchRule) {
  const int32_t start = GetParam() != 0 ? HOST_SHOW_OFF : HOST_SHOW_ON;
  const int32_t other = GetParam() != 0 ? HOST_SHOW_ON : HOST_SHOW_OFF;
  StartWithFrames({10, 20, 30}, GetParam());
  struct Span {
    int32_t first;
    int32_t last;
    int32_t mode;
  };
  const Span spans[] = {{0, 9, start}, {10, 19, other}, {20, 29, start}, {30, 40, other}};
  Forget();
  for (const Span& span : spans) {
    for (int32_t frame = span.first; frame <= span.last; ++frame) {
      const size_t before = Writes().size();
      EvaluateAt(frame);
      EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), span.mode) << "frame " << frame;
      EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_RENDER), span.mode) << "frame " << frame;
      // Every new frame writes its mode. A new start state adds its own pair at frame 0.
      const size_t start_change = frame == 0 && GetParam() != 0 ? 2 : 0;
      EXPECT_EQ(Writes().size() - before, 2 + start_change) << "frame " << frame;
    }
  }
  ExpectModeWritesInPairs(host());
  EXPECT_EQ(FrameLabels(tag).at(0), FirstLabelFor(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(StartStates, SwitchTableTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return info.param != 0 ? std::string("StartHidden") : std::string("StartShown");
                         });

// ---- the start-state change ---------------------------------------------------

struct StartChangeCase {
  const char* name;
  std::optional<int32_t> evaluated_before;  // a frame evaluated with the old state
  int32_t old_state;
  int32_t new_state;
  int32_t frame;
  std::vector<std::string> writes;
};

void PrintTo(const StartChangeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class StartChangeTest : public EvaluationTest, public testing::WithParamInterface<StartChangeCase> {};

TEST_P(StartChangeTest, WritesTheNewStateAndMarksThePanel) {
  const StartChangeCase& c = GetParam();
  StartWithFrames({10, 20, 30}, c.old_state);
  if (c.evaluated_before) EvaluateAt(*c.evaluated_before);
  Forget();
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, c.new_state);
  EvaluateAt(c.frame);
  EXPECT_EQ(Writes(), c.writes);
  EXPECT_EQ(DirtyFlags(), std::vector<int64_t>{HOST_DIRTY_DESCRIPTION});
  EXPECT_EQ(FrameLabels(tag).at(0), FirstLabelFor(c.new_state));

  Forget();
  EvaluateAt(c.frame + 1);
  EXPECT_TRUE(DirtyFlags().empty()) << "an unchanged start state marks nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StartChangeTest,
    testing::Values(
        // The start state, then the frame rule gives it again before the first listed frame.
        StartChangeCase{"UnlistedBeforeFirst", std::nullopt, 0, 1, 5,
                        Concat({ModeWrites("Cube", 1), ModeWrites("Cube", 1)})},
        // The frame rule overwrites the start state in the same call.
        StartChangeCase{"Listed", std::nullopt, 0, 1, 10,
                        Concat({ModeWrites("Cube", 1), ModeWrites("Cube", 0)})},
        // Past the first listed frame the frame rule runs again at the same
        // frame and gives the mode of the listed frame below it.
        StartChangeCase{"UnlistedPastFirstToHidden", 35, 0, 1, 35,
                        Concat({ModeWrites("Cube", 1), ModeWrites("Cube", 0)})},
        StartChangeCase{"UnlistedPastFirstToShown", 35, 1, 0, 35,
                        Concat({ModeWrites("Cube", 0), ModeWrites("Cube", 1)})},
        StartChangeCase{"UnlistedInTheMiddle", 25, 0, 1, 25,
                        Concat({ModeWrites("Cube", 1), ModeWrites("Cube", 1)})}),
    [](const testing::TestParamInfo<StartChangeCase>& info) { return std::string(info.param.name); });

// ---- when the frame rule runs again ---------------------------------------------

TEST_F(EvaluationTest, SteppingBackToAnUnlistedFrameWritesItsStateAgain) {
  StartWithFrames({10, 20, 30}, 1);
  for (int32_t frame : {8, 9, 10}) EvaluateAt(frame);
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_ON);
  Forget();
  EvaluateAt(9);
  EXPECT_EQ(Writes(), ModeWrites("Cube", HOST_SHOW_OFF));
  Forget();
  EvaluateAt(9);
  EXPECT_TRUE(Writes().empty()) << "9 is now the frame last found unlisted";
}

TEST_F(EvaluationTest, RepeatedEvaluationsRewriteOnlyAListedFrame) {
  StartWithFrames({10, 20, 30});
  struct Step {
    int32_t frame;
    size_t writes;
  };
  for (Step step : {Step{10, 2}, Step{10, 2}, Step{10, 2}, Step{5, 2}, Step{5, 0}, Step{5, 0}, Step{15, 2},
                    Step{15, 0}}) {
    Forget();
    EvaluateAt(step.frame);
    EXPECT_EQ(Writes().size(), step.writes) << "frame " << step.frame;
  }
}

TEST_F(EvaluationTest, FrameAddedWhereTheDocumentStandsSwitchesAtTheNextEvaluation) {
  StartWithFrames({10, 20, 30});
  EvaluateAt(10);
  EvaluateAt(15);
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  AddFrame(15);
  Forget();
  EvaluateAt(15);
  EXPECT_EQ(Writes(), ModeWrites("Cube", HOST_SHOW_ON));
}

TEST_F(EvaluationTest, FrameRemovedWhileStandingAfterItTakesEffectAtTheNextEvaluation) {
  StartWithFrames({10, 20, 30});
  EvaluateAt(10);
  EvaluateAt(15);
  RemoveSelected(0);
  Forget();
  EvaluateAt(15);
  // 15 now lies before the first listed frame, 20.
  EXPECT_EQ(Writes(), ModeWrites("Cube", HOST_SHOW_ON));
}

// ---- the listed objects -------------------------------------------------------

// The edits of the list between evaluations: tests/list_edits_test.cpp, with those of Opposite objects.

// Listed objects copy the two modes the tag's object holds now, each to its own
// parameter, also modes the tag did not write itself.
TEST_F(EvaluationTest, ListedObjectsCopyEachModeAsTheTagsObjectHoldsIt) {
  StartWithFrames({10});
  HostNode* lamp = host().CreateObject(document, "Lamp");
  host().SetIncludeList(tag, {lamp});
  EvaluateAt(20);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_EDITOR, HOST_SHOW_ON);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_RENDER, HOST_SHOW_DEFAULT);
  Forget();
  EvaluateAt(20);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Lamp 901 = 0", "Lamp 902 = 2"}));
}

TEST_F(EvaluationTest, DeletedListedObjectIsNeverWritten) {
  StartWithFrames({}, 1);
  HostNode* a = host().CreateObject(document, "A");
  HostNode* b = host().CreateObject(document, "B");
  host().SetIncludeList(tag, {a, b});
  EvaluateAt(0);
  host().DeleteNode(b);
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), ModeWrites("A", HOST_SHOW_OFF));
  host().SetIncludeList(tag, {});
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), ModeWrites("A", HOST_SHOW_DEFAULT));
}

TEST_F(EvaluationTest, ObjectAtTheAddressOfADeletedListedObjectIsNotReset) {
  StartWithFrames({}, 1);
  HostNode* a = host().CreateObject(document, "A");
  HostNode* b = host().CreateObject(document, "B");
  host().SetIncludeList(tag, {a, b});
  EvaluateAt(0);
  const void* address = b;
  host().DeleteNode(b);
  bool reused = false;
  for (int i = 0; i < 64 && !reused; ++i) {
    reused = host().CreateObject(document, "New" + std::to_string(i)) == address;
  }
  if (!reused) GTEST_SKIP() << "the allocator gave no new object the deleted one's address";
  host().SetIncludeList(tag, {a});
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), ModeWrites("A", HOST_SHOW_OFF));
}

TEST_F(EvaluationTest, TagOnNoObjectWritesNothing) {
  StartWithFrames({0, 10}, 1);
  HostNode* a = host().CreateObject(document, "A");
  host().SetIncludeList(tag, {a});
  Forget();
  host().SetTime(document, HostTime{0, static_cast<double>(rate)});
  EXPECT_EQ(Execute(nullptr), 0);
  EXPECT_EQ(Execute(nullptr), 0);
  EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  EXPECT_FALSE(host().HasBreach()) << testing::PrintToString(BreachTexts(host().effects()));
}

// ---- host answers that fail ---------------------------------------------------

class FailedTimeReadTest : public EvaluationTest, public testing::WithParamInterface<FaultPoint> {};

// A frame made of a failed read would be frame 0, a listed frame here: the
// tag's object and the listed object keep their modes until a readable frame.
TEST_P(FailedTimeReadTest, WritesNothingAndTheObjectsKeepTheirModes) {
  StartWithFrames({0, 10, 20});
  HostNode* a = host().CreateObject(document, "A");
  host().SetIncludeList(tag, {a});
  EvaluateAt(5);
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  Forget();
  host().faults().Arm(GetParam(), 1);
  EvaluateAt(15);
  EXPECT_EQ(host().faults().Failures(GetParam()), 1);
  EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  EXPECT_EQ(Mode(a, HOST_OBJECT_SHOW_IN_RENDER), HOST_SHOW_OFF);
  Forget();
  EvaluateAt(15);
  EXPECT_EQ(Writes(), Concat({ModeWrites("Cube", HOST_SHOW_ON), ModeWrites("A", HOST_SHOW_ON)}));
}

// The frame last evaluated stays the unlisted 15: an evaluation there writes
// nothing, as before the failed read, and one at 0 writes 0's mode.
TEST_P(FailedTimeReadTest, TheFrameLastEvaluatedStaysTheOneBeforeTheFailedRead) {
  StartWithFrames({5, 20});
  EvaluateAt(15);
  Forget();
  host().faults().Arm(GetParam(), 1);
  EvaluateAt(0);
  ASSERT_EQ(host().faults().Failures(GetParam()), 1);
  EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  Forget();
  EvaluateAt(15);
  EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), ModeWrites("Cube", HOST_SHOW_ON));
}

// A changed start state is taken over at the first evaluation that can tell
// the frame: written at a failed read, it would be wrong past the first listed frame.
TEST_P(FailedTimeReadTest, AChangedStartStateWaitsForAReadableFrame) {
  StartWithFrames({10});
  EvaluateAt(15);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
  Forget();
  host().faults().Arm(GetParam(), 1);
  EvaluateAt(15);
  ASSERT_EQ(host().faults().Failures(GetParam()), 1);
  EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  EXPECT_TRUE(DirtyFlags().empty()) << testing::PrintToString(DirtyFlags());
  Forget();
  EvaluateAt(15);
  EXPECT_EQ(Writes(), Concat({ModeWrites("Cube", HOST_SHOW_OFF), ModeWrites("Cube", HOST_SHOW_ON)}));
  EXPECT_EQ(DirtyFlags(), std::vector<int64_t>{HOST_DIRTY_DESCRIPTION});
}

INSTANTIATE_TEST_SUITE_P(Reads, FailedTimeReadTest,
                         testing::Values(FaultPoint::kDocumentTimeRead, FaultPoint::kFrameRateRead),
                         [](const testing::TestParamInfo<FaultPoint>& info) {
                           return std::string(hostsim::FaultPointName(info.param));
                         });

// Any one failed answer inside an evaluation leaves it a part of what it
// writes without one, never another mode: not 0 for a mode of the tag's
// object it could not read, nor the default for a listed object the host
// failed to list.
class FailedListReadTest : public EvaluationTest, public testing::WithParamInterface<FaultPoint> {};

TEST_P(FailedListReadTest, AnEvaluationWritesOnlyWhatItWritesWithoutTheFailure) {
  StartWithFrames({10});
  HostNode* a = host().CreateObject(document, "A");
  HostNode* b = host().CreateObject(document, "B");
  HostNode* c = host().CreateObject(document, "C");
  // At 15 the first two entries are swapped and C has left: every remembered
  // entry is checked for having left, and C goes back to the default.
  const auto writes_after_the_change = [&](int64_t failing_call) {
    host().faults().DisarmAll();
    host().SetIncludeList(tag, {a, b, c});
    EvaluateAt(5);
    host().SetIncludeList(tag, {b, a});
    Forget();
    if (failing_call > 0) host().faults().Arm(GetParam(), failing_call);
    EvaluateAt(15);
    return Writes();
  };
  const std::vector<std::string> full = writes_after_the_change(0);
  ASSERT_EQ(full, Concat({ModeWrites("Cube", HOST_SHOW_OFF), ModeWrites("C", HOST_SHOW_DEFAULT),
                          ModeWrites("B", HOST_SHOW_OFF), ModeWrites("A", HOST_SHOW_OFF)}));
  int64_t failed = 0;
  for (int64_t nth = 1; nth < 40; ++nth) {
    const std::vector<std::string> writes = writes_after_the_change(nth);
    if (host().faults().Failures(GetParam()) == 0) break;
    ++failed;
    std::vector<std::string> unmatched = full;
    for (const std::string& write : writes) {
      const auto found = std::find(unmatched.begin(), unmatched.end(), write);
      EXPECT_NE(found, unmatched.end()) << "call " << nth << " failed: " << testing::PrintToString(writes);
      if (found != unmatched.end()) unmatched.erase(found);
    }
  }
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, FailedListReadTest,
                         testing::Values(FaultPoint::kIncludeList, FaultPoint::kParameterGet,
                                         FaultPoint::kValueCreate),
                         [](const testing::TestParamInfo<FaultPoint>& info) {
                           return std::string(hostsim::FaultPointName(info.param));
                         });

}  // namespace
}  // namespace kestrove_test

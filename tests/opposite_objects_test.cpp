// Opposite objects: each takes the inverse of the tag object's modes at every
// evaluation, goes back to the default when it leaves the list, and follows
// the tag into copies, files, renders and the bake, with the inverted keys.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/played_modes.h"
#include "tests/support/visibility_scene.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

// Tests here follow one pattern: StartWithObjects builds a scene of the tag on Cube and the named
// objects, the lists are filled, Forget drops what the host recorded so far, and one evaluation,
// play or bake is compared exactly. Because of that Forget, Writes, TrackChanges and ConsoleLines
// hold only the step under test. Modes are compared as numbers: 0 is on, 1 is off and 2 is the
// default; 901 is the editor parameter and 902 the render one. With frame 10 listed, Cube is on up
// to frame 9 and off from frame 10.
class OppositeObjectsTest : public VisibilitySceneTest {};

// The edits of the list between evaluations: tests/list_edits_test.cpp, with those of Objects.

// ---- the values -----------------------------------------------------------------------

// The inverse of each mode Cube holds now, also one the tag did not write:
// off gives the shown value, anything else off.
struct InverseCase {
  const char* name;
  // The value the tag uses for shown: 0 gives on, 1 gives the default. It decides what the inverse
  // of off is, so the same off on Cube yields 0 or 2.
  int32_t shown_as;
  // The editor and render modes are put on Cube directly, and may differ from each other, so each
  // parameter has to be inverted on its own.
  int32_t editor;
  int32_t render;
  std::vector<std::string> writes;
};

// googletest picks this overload by argument type to print the parameter; without it a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const InverseCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class InverseTest : public OppositeObjectsTest, public testing::WithParamInterface<InverseCase> {};

TEST_P(InverseTest, EachParameterTakesTheInverseOfTheModeTheObjectHolds) {
  const InverseCase& c = GetParam();
  StartWithObjects({"Bulb"});
  AddFrame(10);
  ListOpposites({"Bulb"});
  Set(KESTROVE_SHOWN_AS, c.shown_as);
  // This evaluation makes 15 the frame last found unlisted. Without it the second evaluation would
  // write Cube again and replace the modes set by hand below.
  EvaluateAt(15);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_EDITOR, c.editor);
  host().SetObjectParameter(cube, HOST_OBJECT_SHOW_IN_RENDER, c.render);
  Forget();
  EvaluateAt(15);  // the frame last found unlisted: Cube is not written
  EXPECT_EQ(Writes(), c.writes);
}

// In OffAndOn, editor off (1) becomes on (0) and render on (0) becomes off (1). With shown as
// default, off becomes 2 instead, while both 2 and 0 still become 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, InverseTest,
    testing::Values(InverseCase{"OffAndOn", 0, 1, 0, {"Bulb 901 = 0", "Bulb 902 = 1"}},
                    InverseCase{"DefaultAndOff", 0, 2, 1, {"Bulb 901 = 1", "Bulb 902 = 0"}},
                    InverseCase{"OffAndDefaultShownAsDefault", 1, 1, 2, {"Bulb 901 = 2", "Bulb 902 = 1"}},
                    InverseCase{"OnAndOffShownAsDefault", 1, 0, 1, {"Bulb 901 = 1", "Bulb 902 = 2"}}),
    [](const testing::TestParamInfo<InverseCase>& info) { return std::string(info.param.name); });

// Written as a listed object first, then as an opposite one; with a delay
// too, which the opposite write does not follow.
struct BothListsCase {
  const char* name;
  int32_t delay;
  // Frame 17 lies past the first listed object's delayed switch at 10 + 5 = 15, so A is already
  // off as a listed object before it is written as an opposite.
  int32_t frame;
  std::vector<std::string> writes;
};

void PrintTo(const BothListsCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class BothListsTest : public OppositeObjectsTest, public testing::WithParamInterface<BothListsCase> {};

TEST_P(BothListsTest, AnObjectInBothListsEndsWithTheOppositeMode) {
  const BothListsCase& c = GetParam();
  StartWithObjects({"A", "B"});
  AddFrame(10);
  ListObjects({"A"});
  ListOpposites({"A", "B"});
  Set(KESTROVE_DELAY, c.delay);
  Forget();
  EvaluateAt(c.frame);
  EXPECT_EQ(Writes(), c.writes);
}

// In Delayed, B is second among the opposites. If the delay counted for it, B would not switch
// before frame 20 and would still be off at 17; the expected 0 shows it follows Cube's switch at
// frame 10.
INSTANTIATE_TEST_SUITE_P(
    Delays, BothListsTest,
    testing::Values(
        BothListsCase{"WithoutDelay", 0, 5,
                      Concat({WritesOf("Cube", 0), WritesOf("A", 0), WritesOf("A", 1), WritesOf("B", 1)})},
        BothListsCase{"Delayed", 5, 17,
                      Concat({WritesOf("Cube", 1), WritesOf("A", 1), WritesOf("A", 0), WritesOf("B", 0)})}),
    [](const testing::TestParamInfo<BothListsCase>& info) { return std::string(info.param.name); });

// Listed twice, the object is written once; the tag's own object never takes
// the inverse of itself.
TEST_F(OppositeObjectsTest, TheTagsOwnObjectIsNeverWrittenAsAnOpposite) {
  StartWithObjects({"A"});
  AddFrame(10);
  // The repeats are interleaved, so the exact write list below fails both for a second write of A
  // and for any inverse write of Cube.
  ListOpposites({"Cube", "A", "Cube", "A"});
  Forget();
  EvaluateAt(5);
  EXPECT_EQ(Writes(), Concat({WritesOf("Cube", 0), WritesOf("A", 1)}));
  Forget();
  EvaluateAt(10);
  EXPECT_EQ(Writes(), Concat({WritesOf("Cube", 1), WritesOf("A", 0)}));
  // Had Cube taken its own inverse after A was written, it would be on here although frame 10 had
  // just switched it off.
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// Never written as an opposite, the tag's own object has nothing to be reset
// from when it leaves the list: it keeps its own mode, also at the frame last
// found unlisted, where the frame rule does not write it again.
TEST_F(OppositeObjectsTest, TheTagsOwnObjectLeavingTheListKeepsItsOwnMode) {
  StartWithObjects({"A"});
  AddFrame(10);
  ListOpposites({"Cube", "A"});
  // Cube is off and A is on after this, and 15 is now the frame last found unlisted. A wrong reset
  // of Cube in the next evaluation would therefore stay visible, as nothing writes its mode again.
  EvaluateAt(15);
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  ListOpposites({"A"});
  Forget();
  EvaluateAt(15);
  // A is written although neither the frame nor its mode changed: an opposite object is written at
  // every evaluation, unlike the tag's own object.
  EXPECT_EQ(Writes(), WritesOf("A", HOST_SHOW_ON));
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_RENDER), HOST_SHOW_OFF);
}

TEST_F(OppositeObjectsTest, ADeletedOppositeObjectIsNeverWritten) {
  StartWithObjects({"A", "B"});
  // Starting hidden turns Cube off with no frame listed, so the inverse expected for A is on.
  Set(KESTROVE_START_HIDDEN, 1);
  ListOpposites({"A", "B"});
  EvaluateAt(0);
  // B is deleted only after an evaluation has written it, so it is still in the list and also
  // among the objects that would be reset on leaving. Both paths have to pass over it.
  host().DeleteNode(Named("B"));
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), WritesOf("A", HOST_SHOW_ON));
  // Emptying the list makes both objects leave at once; only A, which still exists, is set back to
  // the default.
  ListOpposites({});
  Forget();
  EvaluateAt(0);
  EXPECT_EQ(Writes(), WritesOf("A", HOST_SHOW_DEFAULT));
}

// An object moved from one list to the other left the first: the default,
// then its mode in the list it is in now, which it keeps.
struct MoveCase {
  const char* name;
  // True starts A among the listed objects and moves it to the opposites; false goes the other
  // way.
  bool to_opposite;
  std::vector<std::string> writes;
};

void PrintTo(const MoveCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class MovedObjectTest : public OppositeObjectsTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MovedObjectTest, AnObjectMovedBetweenTheListsTakesItsNewListsMode) {
  const MoveCase& c = GetParam();
  StartWithObjects({"A"});
  AddFrame(10);
  if (c.to_opposite) {
    ListObjects({"A"});
  } else {
    ListOpposites({"A"});
  }
  // A has to be written through its first list here, otherwise it would have nothing to be reset
  // from and the default would not be expected below.
  EvaluateAt(5);
  if (c.to_opposite) {
    // Both lists change before the next evaluation, so that single evaluation sees A leave one
    // list and stand in the other. The reset must come first, or it would overwrite the mode of
    // the new list.
    ListObjects({});
    ListOpposites({"A"});
  } else {
    ListOpposites({});
    ListObjects({"A"});
  }
  Forget();
  // Frames 5 and 6 both lie before the switch at 10, so Cube stays on and the change of A's mode
  // comes from the move alone: 1 as an opposite, 0 as a listed object.
  EvaluateAt(6);
  EXPECT_EQ(WritesTo("A"), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedObjectTest,
    testing::Values(MoveCase{"ToTheOpposites", true, Concat({WritesOf("A", 2), WritesOf("A", 1)})},
                    MoveCase{"ToTheListedObjects", false, Concat({WritesOf("A", 2), WritesOf("A", 0)})}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---- copies, files, renders -----------------------------------------------------------

enum class Route { kCopy, kSaveAndLoad, kRender, kChunkedRender };

// "Bulb: 11 11 00 ..." for frames 0 to 20, both modes, as PlayedModes shows
// a play; only the render mode for a render. Cube lists frame 10 and starts
// shown; the inverted line is the opposite object's.
std::string ExpectedLine(const std::string& name, bool inverted, bool both_modes) {
  std::string line = name + ":";
  for (int32_t frame = 0; frame <= 20; ++frame) {
    // Comparing with != flips the result for an inverted object: at frame 9 it gives 1 when
    // inverted and 0 otherwise, at frame 10 the reverse.
    const std::string mode = (frame >= 10) != inverted ? "1" : "0";
    line += " " + (both_modes ? mode + mode : mode);
  }
  return line;
}

std::vector<std::string> RenderedLines(const std::vector<hostsim::ObjectTimeline>& rendered) {
  std::vector<std::string> lines;
  for (const hostsim::ObjectTimeline& object : rendered) {
    std::string line = object.object + ":";
    for (const hostsim::FrameVisibility& frame : FramesOf(object)) line += " " + std::to_string(frame.render);
    lines.push_back(line);
  }
  // Sorting by name makes the comparison independent of the order in which the render returns its
  // objects.
  std::sort(lines.begin(), lines.end());
  return lines;
}

class FollowedTest : public OppositeObjectsTest, public testing::WithParamInterface<Route> {};

TEST_P(FollowedTest, TheOppositeListGoesWhereverTheTagGoes) {
  StartWithObjects({"Bulb"});
  AddFrame(10);
  ListOpposites({"Bulb"});
  // Cube and Bulb already hold their modes for frame 0 when the tag is copied, saved or rendered.
  EvaluateAt(0);
  switch (GetParam()) {
    case Route::kCopy: {
      HostNode* copy = host().DuplicateObject(cube, "Copy");
      ASSERT_NE(copy, nullptr);
      // The list stays empty if the copied tag has no entry for the opposites, and the comparison
      // below then fails.
      std::vector<HostNode*> opposites;
      for (const hostsim::ContainerEntry& entry : host().ContainerEntries(host().Tags(copy).at(0))) {
        if (entry.id == KESTROVE_OPPOSITE) opposites = entry.objects;
      }
      // Only Cube was duplicated, so the copied tag must still point at the very same Bulb node.
      EXPECT_EQ(opposites, std::vector<HostNode*>{Named("Bulb")});
      // The copy lives on without its original.
      host().DeleteNode(cube);
      // Both pointers refer to nodes that are gone with the original, so they are cleared before
      // anything can use them. From here only the copy's tag can drive Bulb, which makes the play
      // below proof of the copied list.
      cube = nullptr;
      tag = nullptr;
      EXPECT_EQ(Play(0, 20), (std::vector<std::string>{ExpectedLine("Bulb", true, true),
                                                       ExpectedLine("Copy", false, true)}));
      break;
    }
    case Route::kSaveAndLoad: {
      // The process id keeps test processes that run at the same time from writing the same file.
      const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                         ("kestrove-opposite-" + std::to_string(getpid()) + ".ksdf");
      std::string error;
      ASSERT_TRUE(host().SaveDocument(document, file, &error)) << error;
      HostNode* loaded = host().LoadDocument(file, &error, "Loaded");
      // The file is removed before the load is checked, because a failing ASSERT returns at once
      // and would leave it behind.
      std::filesystem::remove(file);
      ASSERT_NE(loaded, nullptr) << error;
      Forget();
      EXPECT_EQ(
          PlayedModes(host().PlayFrames(loaded, 0, 20)),
          (std::vector<std::string>{ExpectedLine("Bulb", true, true), ExpectedLine("Cube", false, true)}));
      // The original document is still open and has its own Bulb. A link restored to the wrong
      // document would show up as a write outside Loaded.
      for (const hostsim::ParameterWrite& write : host().effects().Of<hostsim::ParameterWrite>()) {
        if (write.route != hostsim::WriteRoute::kSetParameter) continue;
        EXPECT_EQ(write.document, "Loaded") << write.node;
      }
      break;
    }
    case Route::kRender:
    case Route::kChunkedRender: {
      const auto rendered =
          host().RenderFrames(document, 0, 20, nullptr, GetParam() == Route::kChunkedRender ? 7 : 0);
      // The check has to stop the test here, as the next statement dereferences the result. Whole
      // and chunked renders are held to the same lines, so splitting the render must not change a
      // single frame.
      ASSERT_TRUE(rendered.has_value());
      EXPECT_EQ(RenderedLines(*rendered), (std::vector<std::string>{ExpectedLine("Bulb", true, false),
                                                                    ExpectedLine("Cube", false, false)}));
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, FollowedTest,
                         testing::Values(Route::kCopy, Route::kSaveAndLoad, Route::kRender,
                                         Route::kChunkedRender),
                         [](const testing::TestParamInfo<Route>& info) {
                           // googletest accepts only letters, digits and underscores in these
                           // names, so each route is spelled out.
                           switch (info.param) {
                             case Route::kCopy:
                               return std::string("Copy");
                             case Route::kSaveAndLoad:
                               return std::string("SaveAndLoad");
                             case Route::kRender:
                               return std::string("Render");
                             case Route::kChunkedRender:
                               return std::string("ChunkedRender");
                           }
                           return std::string();
                         });

// ---- the bake -------------------------------------------------------------------------

std::vector<std::string> Inserted(const std::string& object) {
  return {object + " inserted 901", object + " inserted 902"};
}

std::vector<std::string> Replaced(const std::string& object) {
  // Each track is removed and inserted again before the next one is touched; the two removals do
  // not come first.
  return {object + " removed 901", object + " inserted 901", object + " removed 902",
          object + " inserted 902"};
}

struct OppositeBakeCase {
  const char* name;
  std::vector<int32_t> frames;
  int32_t start_hidden;
  int32_t delay;
  // When false, only the tag's own object is baked, whatever the lists hold.
  bool bake_them;
  std::vector<std::string> listed;
  std::vector<std::string> opposites;       // "Gone" is deleted before the bake
  std::map<std::string, std::string> keys;  // by object, the keys of both tracks
  std::vector<std::string> changes;
};

void PrintTo(const OppositeBakeCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class OppositeBakeTest : public OppositeObjectsTest, public testing::WithParamInterface<OppositeBakeCase> {};

TEST_P(OppositeBakeTest, EachOppositeObjectGetsTheInvertedKeysOnce) {
  const OppositeBakeCase& c = GetParam();
  // The expected key times are seconds written as fractions, and they hold only at 25 frames a
  // second: frame 10 is 10/25 = 2/5.
  ASSERT_EQ(rate, 25);
  StartWithObjects({"Lamp", "Fan", "Bulb", "Gone"});
  for (int32_t frame : c.frames) AddFrame(frame);
  Set(KESTROVE_START_HIDDEN, c.start_hidden);
  Set(KESTROVE_DELAY, c.delay);
  Set(KESTROVE_BAKE_OBJECTS, c.bake_them ? 1 : 0);
  ListObjects(c.listed);
  ListOpposites(c.opposites);
  // Deleting after the lists are set leaves a dead link in the opposites where a case names Gone;
  // deleting earlier would keep it from being listed at all.
  DeleteGone();
  // An evaluation takes over a changed start state, so one runs before the bake. Forget then drops
  // its effects.
  EvaluateAt(0);
  Forget();
  Bake();
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  EXPECT_EQ(TrackChanges(), c.changes);
  for (const char* name : {"Cube", "Lamp", "Fan", "Bulb"}) {
    // An object without an entry must have no tracks at all, which is how a case states that it
    // was not baked.
    const auto keys = c.keys.find(name);
    std::vector<std::string> tracks;
    if (keys != c.keys.end()) tracks = {"901:" + keys->second, "902:" + keys->second};
    EXPECT_EQ(TracksOf(name), tracks) << name;
  }
}

const char* const kShownFirst = " 0/1=0 2/5=1 1/1=0";  // frames 10 and 25 at 25 fps, starting shown
// The same times with each mode flipped. These are the opposite object's keys when Cube starts
// shown, and Cube's own keys when it starts hidden.
const char* const kHiddenFirst = " 0/1=1 2/5=0 1/1=1";

// In DelayDoesNotApply, Lamp's switches move by 5 frames to 15/25 = 3/5 and 30/25 = 6/5 while its
// start key stays at 0; Bulb keeps 2/5 and 1/1. In InBothLists, Bulb first gets Cube's keys and
// then has both tracks replaced by the inverted ones, so the later write wins as it does in an
// evaluation. In the case with Fan listed twice, the repeat, Cube and the deleted object add no
// track changes.
INSTANTIATE_TEST_SUITE_P(
    Lists, OppositeBakeTest,
    testing::Values(
        OppositeBakeCase{"Inverted",
                         {10, 25},
                         0,
                         0,
                         true,
                         {},
                         {"Bulb"},
                         {{"Cube", kShownFirst}, {"Bulb", kHiddenFirst}},
                         Concat({Inserted("Cube"), Inserted("Bulb")})},
        OppositeBakeCase{"StartHidden",
                         {10, 25},
                         1,
                         0,
                         true,
                         {},
                         {"Bulb"},
                         {{"Cube", kHiddenFirst}, {"Bulb", kShownFirst}},
                         Concat({Inserted("Cube"), Inserted("Bulb")})},
        // The start key one frame before a first frame at or below zero, inverted too.
        OppositeBakeCase{"NegativeFirstFrame",
                         {-10, 25},
                         0,
                         0,
                         true,
                         {},
                         {"Bulb"},
                         {{"Cube", " -11/25=0 -2/5=1 1/1=0"}, {"Bulb", " -11/25=1 -2/5=0 1/1=1"}},
                         Concat({Inserted("Cube"), Inserted("Bulb")})},
        OppositeBakeCase{
            "EachOnceInListOrderAfterTheListedObjects",
            {10, 25},
            0,
            0,
            true,
            {"Lamp"},
            {"Fan", "Bulb", "Fan", "Cube", "Gone"},
            {{"Cube", kShownFirst}, {"Lamp", kShownFirst}, {"Fan", kHiddenFirst}, {"Bulb", kHiddenFirst}},
            Concat({Inserted("Cube"), Inserted("Lamp"), Inserted("Fan"), Inserted("Bulb")})},
        OppositeBakeCase{"InBothLists",
                         {10, 25},
                         0,
                         0,
                         true,
                         {"Lamp", "Bulb"},
                         {"Bulb"},
                         {{"Cube", kShownFirst}, {"Lamp", kShownFirst}, {"Bulb", kHiddenFirst}},
                         Concat({Inserted("Cube"), Inserted("Lamp"), Inserted("Bulb"), Replaced("Bulb")})},
        OppositeBakeCase{"DelayDoesNotApply",
                         {10, 25},
                         0,
                         5,
                         true,
                         {"Lamp"},
                         {"Bulb"},
                         {{"Cube", kShownFirst}, {"Lamp", " 0/1=0 3/5=1 6/5=0"}, {"Bulb", kHiddenFirst}},
                         Concat({Inserted("Cube"), Inserted("Lamp"), Inserted("Bulb")})},
        OppositeBakeCase{"NotWithoutTheObjects",
                         {10, 25},
                         0,
                         0,
                         false,
                         {"Lamp"},
                         {"Bulb"},
                         {{"Cube", kShownFirst}},
                         Inserted("Cube")}),
    [](const testing::TestParamInfo<OppositeBakeCase>& info) { return std::string(info.param.name); });

TEST_F(OppositeObjectsTest, AnEmptyFrameListRemovesTheOppositeObjectsTracks) {
  StartWithObjects({"Bulb"});
  AddFrame(10);
  ListOpposites({"Bulb"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  Bake();
  // Without tracks from the first bake, the removal checked below would prove nothing.
  ASSERT_EQ(TracksOf("Bulb").size(), 2u);
  ASSERT_EQ(host().PressButton(tag, KESTROVE_REMOVE_ALL), 1);
  Forget();
  // With no frame left, the bake removes the old tracks and inserts none, for Cube and the
  // opposite object alike.
  Bake();
  EXPECT_EQ(TrackChanges(), (std::vector<std::string>{"Cube removed 901", "Cube removed 902",
                                                      "Bulb removed 901", "Bulb removed 902"}));
  EXPECT_TRUE(TracksOf("Bulb").empty());
}

// Whichever read of either list the host fails, no listed or opposite object
// is baked and the console says why; the tag's object is baked.
class UnreadableOppositesTest : public OppositeObjectsTest, public testing::WithParamInterface<FaultPoint> {};

constexpr const char* kUnreadable =
    "Bake left the listed and opposite objects unchanged: the host could not read their lists";

TEST_P(UnreadableOppositesTest, EveryFailedListReadLeavesEveryListedAndOppositeObjectAsItWas) {
  const FaultPoint point = GetParam();
  StartWithObjects({"Lamp", "Bulb", "Fan"});
  AddFrame(10);
  ListObjects({"Lamp"});
  ListOpposites({"Bulb", "Fan"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  Bake();
  // The new frame makes an old bake distinguishable from a new one: tracks baked again gain a
  // third key at 1/1, tracks left alone keep two.
  AddFrame(25);
  const std::vector<std::string> old_listed = TracksOf("Lamp");
  const std::vector<std::string> old_opposite = TracksOf("Bulb");
  ASSERT_EQ(old_listed, (std::vector<std::string>{"901: 0/1=0 2/5=1", "902: 0/1=0 2/5=1"}));
  ASSERT_EQ(old_opposite, (std::vector<std::string>{"901: 0/1=1 2/5=0", "902: 0/1=1 2/5=0"}));
  int64_t failed = 0;
  // Each round fails the nth read of one bake, until nth lies beyond the last read and no failure
  // is counted. The limit only bounds the loop: if it were reached, Lamp would still hold its old
  // keys and the comparison after the loop would fail.
  for (int64_t nth = 1; nth < 40; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth));
    Forget();
    // The counters restart so that nth counts reads of the coming bake alone, and Failures tells
    // whether this round's fault was hit.
    host().faults().ResetCounters();
    host().faults().Arm(point, nth);
    Bake();
    // This last bake ran without a failure, so the checks for unchanged tracks do not apply to it;
    // its result is checked after the loop.
    if (host().faults().Failures(point) == 0) break;
    ++failed;
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", kUnreadable}));
    // Cube has the key for frame 25 in every failing round, so a failed list read does not stop
    // the bake of the tag's own object.
    EXPECT_EQ(TracksOf("Cube"), (std::vector<std::string>{"901:" + std::string(kShownFirst),
                                                          "902:" + std::string(kShownFirst)}));
    // Lamp must stay unchanged even when the failed read belonged to the opposites, and Bulb and
    // Fan when it belonged to the listed objects. One unreadable list holds back both.
    EXPECT_EQ(TracksOf("Lamp"), old_listed);
    EXPECT_EQ(TracksOf("Bulb"), old_opposite);
    EXPECT_EQ(TracksOf("Fan"), old_opposite);
    host().faults().Disarm(point);
  }
  // Both lists' reads each failed once, and then the bake with no fault baked every object.
  EXPECT_GE(failed, 4);
  // No delay is set, so a listed object's keys equal those of Cube.
  EXPECT_EQ(TracksOf("Lamp"), TracksOf("Cube"));
  EXPECT_EQ(TracksOf("Bulb"), (std::vector<std::string>{"901:" + std::string(kHiddenFirst),
                                                        "902:" + std::string(kHiddenFirst)}));
  EXPECT_EQ(TracksOf("Fan"), TracksOf("Bulb"));
}

INSTANTIATE_TEST_SUITE_P(Reads, UnreadableOppositesTest,
                         testing::Values(FaultPoint::kCustomData, FaultPoint::kIncludeList),
                         [](const testing::TestParamInfo<FaultPoint>& info) {
                           return std::string(hostsim::FaultPointName(info.param));
                         });

TEST_F(OppositeObjectsTest, WithoutTheIncludeListLibraryNoOppositeObjectIsBaked) {
  StartWithObjects({"Bulb"});
  AddFrame(10);
  ListOpposites({"Bulb"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  // The library is withdrawn only after the list is filled, so it is the bake that meets its
  // absence.
  host().options().provide_include_list_library = false;
  Forget();
  Bake();
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", kUnreadable}));
  // Bulb had no tracks before, so leaving it unchanged means that none are created.
  EXPECT_EQ(TrackChanges(), Inserted("Cube"));
}

}  // namespace
}  // namespace kestrove_test

// The bake: the tag's switching written as integer keys on the object's two
// visibility tracks, and the baked tracks replaying the tag's timeline.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/played_modes.h"
#include "tests/support/plugin_host.h"
#include "tests/support/property_seed.h"
#include "tests/support/track_text.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

// There are two words only: an action other than kInserted reads as "removed".
std::string ActionWord(const hostsim::TrackChange& change) {
  return change.action == hostsim::TrackAction::kInserted ? "inserted" : "removed";
}

// Common ground of the bake tests. The base class supplies the scene with its cube and tag. The
// helpers turn the host's tracks and its recorded effects into short texts that a test can compare
// whole. Effects pile up until they are cleared, so a test clears them just before the bake it
// wants to look at.
class BakeTest : public PluginHostTest {
 protected:
  void SetUp() override { StartScene(); }

  // The texts come in the order the host lists the tracks. That need not be 901 before 902: after
  // a re-bake that replaced only one of them, the new track stands behind the old one, so such
  // tests sort first.
  std::vector<std::string> TrackTexts() {
    std::vector<std::string> texts;
    for (const hostsim::TrackView& track : host().Tracks(cube)) texts.push_back(TrackText(track));
    return texts;
  }

  // The same keys on 901 and 902, each track as TrackText shows it.
  static std::vector<std::string> BothTracks(const std::string& keys) {
    // The keys text begins with its own space, so " 0/1=0" becomes "901: 0/1=0". 901 is the editor
    // visibility and 902 the render visibility.
    return {"901:" + keys, "902:" + keys};
  }

  // An EXPECT, so a press that is not answered with 1 is reported and the test still goes on to
  // show which tracks are there.
  void Bake() { EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1); }

  // Starts hidden as the tag knows it: the switch, then an evaluation.
  void StartHidden() {
    // Setting the parameter is not enough, because the bake uses the start state the tag took over
    // at its last evaluation. Call this before adding frames: the check on the cube's mode at
    // frame 0 relies on no switch having happened yet.
    host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
    // Leaves out whatever setting the parameter recorded, so the single dirty mark counted below
    // belongs to the evaluation.
    host().effects().Clear();
    EvaluateAt(0);
    // A failed ASSERT in a helper leaves the helper only; the calling test records the failure and
    // carries on.
    ASSERT_EQ(DirtyMarks(), 1u) << "the start state taken over";
    ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
  }

  // Times of the keys in the order the bake added them.
  std::vector<std::string> KeysAdded(int32_t parameter) {
    std::vector<std::string> times;
    // Reads the recorded effects and not the finished track, because TrackText shows the keys in
    // time order and would hide the order in which they were added.
    for (const hostsim::KeyChange& key : host().effects().Of<hostsim::KeyChange>()) {
      if (key.action == hostsim::KeyAction::kAdded && key.id == parameter)
        times.push_back(NumberText(key.time.numerator) + "/" + NumberText(key.time.denominator));
    }
    return times;
  }

  // Object names are left out here, which is enough while only the cube is baked. ChangesByObject
  // is the form for tests with more than one object.
  std::vector<std::string> TrackChanges() {
    std::vector<std::string> changes;
    for (const hostsim::TrackChange& change : host().effects().Of<hostsim::TrackChange>())
      changes.push_back(ActionWord(change) + " " + std::to_string(change.id));
    return changes;
  }
};

// One start state and the keys it must give. A key is written as time=value, with the time as a
// fraction of seconds and the value 0 for shown or 1 for hidden.
struct StartStateKeys {
  const char* name;
  bool start_hidden;
  const char* keys;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const StartStateKeys& test_case, std::ostream* os) {
  *os << test_case.name;
}

class StartStateBakeTest : public BakeTest, public testing::WithParamInterface<StartStateKeys> {};

// Bakes frames 10 and 25 and checks the tracks, the console and what the bake must leave alone: it
// marks nothing dirty, writes no parameter and keeps the tag's own frame list.
TEST_P(StartStateBakeTest, EachTrackGetsTheStartKeyAndOneKeyPerFrame) {
  const StartStateKeys& c = GetParam();
  // The expected key times are worked out for 25 fps, so another rate in the scene would make the
  // comparisons below meaningless.
  ASSERT_EQ(rate, 25);
  if (c.start_hidden) StartHidden();
  AddFrame(10);
  AddFrame(25);
  // Adding frames records effects of its own. They go here, so the zero counts below speak for the
  // bake only.
  host().effects().Clear();
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(c.keys));
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  EXPECT_EQ(TrackChanges(), (std::vector<std::string>{"inserted 901", "inserted 902"}));
  EXPECT_EQ(host().effects().Count<hostsim::DirtyMark>(), 0u);
  EXPECT_EQ(host().effects().Count<hostsim::ParameterWrite>(), 0u);
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{10, 25}));
}

// At 25 fps frame 10 is 10/25 = 2/5 of a second and frame 25 is 1/1. Each listed frame flips the
// state, so a shown start gives 0, 1, 0 and a hidden one gives 1, 0, 1.
INSTANTIATE_TEST_SUITE_P(StartStates, StartStateBakeTest,
                         testing::Values(StartStateKeys{"StartShown", false, " 0/1=0 2/5=1 1/1=0"},
                                         StartStateKeys{"StartHidden", true, " 0/1=1 2/5=0 1/1=1"}),
                         [](const testing::TestParamInfo<StartStateKeys>& info) {
                           // The names become part of the test names, so they must be unique
                           // within the suite and use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The old track of a parameter must go right before its new one comes in, and the editor is
// finished before the render track is touched. Were the old tracks kept, TrackTexts would list
// four.
TEST_F(BakeTest, ASecondBakeReplacesTheFirst) {
  AddFrame(10);
  AddFrame(25);
  Bake();
  host().effects().Clear();
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=0 2/5=1 1/1=0"));
  EXPECT_EQ(TrackChanges(),
            (std::vector<std::string>{"removed 901", "inserted 901", "removed 902", "inserted 902"}));
}

// The frames in the order they are typed, and the ascending keys the bake has to make of them.
struct AddingOrder {
  const char* name;
  std::vector<int32_t> added;
  const char* keys;                   // in time order
  std::vector<std::string> added_at;  // in the order the bake added them
};

void PrintTo(const AddingOrder& test_case, std::ostream* os) {
  *os << test_case.name;
}

class AddingOrderBakeTest : public BakeTest, public testing::WithParamInterface<AddingOrder> {};

// Two checks, because either could pass alone: the track texts show the right keys in time order,
// and the recorded key changes show that the bake also added them in ascending order, the same way
// for both parameters.
TEST_P(AddingOrderBakeTest, KeysFollowTheAscendingListWhateverTheOrderOfAdding) {
  const AddingOrder& c = GetParam();
  for (int32_t frame : c.added) AddFrame(frame);
  host().effects().Clear();
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(c.keys));
  EXPECT_EQ(KeysAdded(HOST_OBJECT_SHOW_IN_EDITOR), c.added_at);
  EXPECT_EQ(KeysAdded(HOST_OBJECT_SHOW_IN_RENDER), c.added_at);
}

// FrameOneFirst and FrameZeroFirst sit on either side of the limit: frame 1 is above zero, so the
// start key stays at 0/1, while frame 0 moves it to -1/25. In NegativeZeroAndPositive the start
// key is at frame -26, and the state then flips at -25, 0 and 25 to give 1, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Orders, AddingOrderBakeTest,
    testing::Values(
        // A first listed frame at or below zero has the start key one frame before it.
        AddingOrder{"NegativeFrame", {-10}, " -11/25=0 -2/5=1", {"-11/25", "-2/5"}},
        AddingOrder{"AddedOutOfOrder", {30, 10}, " 0/1=0 2/5=1 6/5=0", {"0/1", "2/5", "6/5"}},
        AddingOrder{"NegativeZeroAndPositive",
                    {25, 0, -25},
                    " -26/25=0 -1/1=1 0/1=0 1/1=1",
                    {"-26/25", "-1/1", "0/1", "1/1"}},
        AddingOrder{"FrameZeroFirst", {0, 10}, " -1/25=0 0/1=1 2/5=0", {"-1/25", "0/1", "2/5"}},
        AddingOrder{"FrameOneFirst", {1}, " 0/1=0 1/25=1", {"0/1", "1/25"}}),
    [](const testing::TestParamInfo<AddingOrder>& info) { return std::string(info.param.name); });

// With its one frame removed the tag has nothing to switch, and the bake must not leave a track
// that holds a start key alone. The first bake is needed so that there are tracks to remove.
TEST_F(BakeTest, AnEmptyListRemovesBothOldTracksAndMakesNone) {
  AddFrame(10);
  Bake();
  RemoveSelected(0);
  host().effects().Clear();
  Bake();
  EXPECT_TRUE(TrackTexts().empty());
  EXPECT_EQ(TrackChanges(), (std::vector<std::string>{"removed 901", "removed 902"}));
  EXPECT_EQ(
      ConsoleLines(),
      (std::vector<std::string>{
          "ConvertToKeyframes.",
          "Bake removed 2 editor and render visibility tracks from 1 object: the frame list is empty"}));
}

// A re-bake whose new track the host refuses at any step keeps that
// parameter's old track as it was and says so; the other parameter is baked.
struct RefusedStep {
  const char* name;
  FaultPoint point;
  int64_t nth;  // counted from the re-bake
  // The parameter whose old track has to survive; the other one must be baked anew.
  int32_t unchanged;
  const char* line;
};

void PrintTo(const RefusedStep& test_case, std::ostream* os) {
  *os << test_case.name;
}

class RefusedBakeTest : public BakeTest, public testing::WithParamInterface<RefusedStep> {};

// The first bake has one frame and the re-bake two, so the texts of old and new tracks differ.
// Without the added frame, a track kept and a track replaced would look the same.
TEST_P(RefusedBakeTest, KeepsTheOldTrackOfThatParameterAndSaysSo) {
  const RefusedStep& c = GetParam();
  AddFrame(10);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  // Armed after the first bake, so nth counts from the re-bake's first step of that kind.
  host().faults().Arm(c.point, c.nth);
  Bake();
  // Proves that the planned refusal really took place; a fault that was never reached would test
  // nothing.
  EXPECT_EQ(host().faults().Failures(c.point), 1);
  const std::string old_keys = " 0/1=0 2/5=1";
  const std::string new_keys = " 0/1=0 2/5=1 1/1=0";
  const bool editor_unchanged = c.unchanged == HOST_OBJECT_SHOW_IN_EDITOR;
  // The new track goes in after the one left alone.
  std::vector<std::string> tracks = TrackTexts();
  std::sort(tracks.begin(), tracks.end());
  EXPECT_EQ(tracks, (std::vector<std::string>{"901:" + (editor_unchanged ? old_keys : new_keys),
                                              "902:" + (editor_unchanged ? new_keys : old_keys)}));
  // The parameter that was not refused, as the id used in the change texts.
  const std::string baked =
      std::to_string(editor_unchanged ? HOST_OBJECT_SHOW_IN_RENDER : HOST_OBJECT_SHOW_IN_EDITOR);
  // The refused parameter must not appear here at all. Its old track may be removed only once the
  // new one is complete, or a refusal halfway would leave the object with neither.
  EXPECT_EQ(TrackChanges(), (std::vector<std::string>{"removed " + baked, "inserted " + baked}));
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", c.line}));
}

// The re-bake has three keys per track: the start key, frame 10 and frame 25. With the editor
// first, key steps 1 to 3 belong to the editor and 4 to 6 to the render track. So step 3 is the
// last editor key, 5 the second render key and 6 the last render key.
INSTANTIATE_TEST_SUITE_P(
    Steps, RefusedBakeTest,
    testing::Values(RefusedStep{"EditorTrack", FaultPoint::kTrackAllocate, 1, HOST_OBJECT_SHOW_IN_EDITOR,
                                "Bake left the editor visibility unchanged: the host made no track"},
                    RefusedStep{"RenderTrack", FaultPoint::kTrackAllocate, 2, HOST_OBJECT_SHOW_IN_RENDER,
                                "Bake left the render visibility unchanged: the host made no track"},
                    RefusedStep{
                        "EditorCurve", FaultPoint::kTrackCurve, 1, HOST_OBJECT_SHOW_IN_EDITOR,
                        "Bake left the editor visibility unchanged: the host gave the track no curve"},
                    RefusedStep{"StartKey", FaultPoint::kKeyAdd, 1, HOST_OBJECT_SHOW_IN_EDITOR,
                                "Bake left the editor visibility unchanged: the host refused a key"},
                    RefusedStep{"LastEditorKey", FaultPoint::kKeyAdd, 3, HOST_OBJECT_SHOW_IN_EDITOR,
                                "Bake left the editor visibility unchanged: the host refused a key"},
                    RefusedStep{"SecondRenderKey", FaultPoint::kKeyAdd, 5, HOST_OBJECT_SHOW_IN_RENDER,
                                "Bake left the render visibility unchanged: the host refused a key"},
                    RefusedStep{"RenderKeyValue", FaultPoint::kKeyValue, 6, HOST_OBJECT_SHOW_IN_RENDER,
                                "Bake left the render visibility unchanged: the host refused a key"}),
    [](const testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

// A first bake the host refuses leaves no track behind at all.
TEST_F(BakeTest, ARefusedFirstBakeLeavesNoTrack) {
  AddFrame(10);
  host().effects().Clear();
  // The editor's start key is accepted and its key for frame 10 is refused. From then on each
  // further key is refused too, so the render track fails at its first.
  host().faults().Arm(FaultPoint::kKeyAdd, 2, /*and_later=*/true);
  Bake();
  EXPECT_TRUE(TrackTexts().empty());
  // Not even an insertion followed by a removal is allowed: the half-filled track must never have
  // reached the object.
  EXPECT_TRUE(TrackChanges().empty());
  EXPECT_EQ(ConsoleLines(),
            (std::vector<std::string>{"ConvertToKeyframes.",
                                      "Bake left the editor visibility unchanged: the host refused a key",
                                      "Bake left the render visibility unchanged: the host refused a key"}));
}

// The tag keeps the start state it last evaluated with, and the bake goes by that. The switch to
// hidden shows in the keys only after EvaluateAt, and the switch back, with no evaluation after
// it, leaves the keys starting at 1.
TEST_F(BakeTest, TheStartStateIsTheOneTheLastEvaluationTookOver) {
  AddFrame(10);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=0 2/5=1")) << "not evaluated since the switch";
  EvaluateAt(0);
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=1 2/5=0"));
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 0);
  Bake();
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=1 2/5=0"));
}

// The key times fall back to whole seconds; the replaced denominator leaves
// only a critical entry, which prints nothing.
// Without the frame rate no key has a time: the old tracks stay.
TEST_F(BakeTest, AnUnreadableFrameRateLeavesBothTracksAsTheyWere) {
  AddFrame(10);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  // The fault stays on, because a single failed read could hit one parameter and let the other be
  // baked. Here both have to report it.
  host().faults().Arm(FaultPoint::kFrameRateRead, 1, /*and_later=*/true);
  Bake();
  // Still the keys of the one-frame bake. Frame 25, added since, must not show up.
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=0 2/5=1"));
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{
                                "ConvertToKeyframes.",
                                "Bake left the editor visibility unchanged: the host gave no frame rate",
                                "Bake left the render visibility unchanged: the host gave no frame rate"}));
}

// A document whose frame rate reads 0 keys each frame at that many seconds,
// and the time arithmetic notes the denominator it replaced.
TEST_F(BakeTest, AFrameRateOfZeroKeysEachFrameAtThatManySeconds) {
  AddFrame(10);
  AddFrame(25);
  // Set after the frames are added, so the rate of 0 is in force for the bake alone.
  host().SetFrameRate(document, 0);
  host().effects().Clear();
  Bake();
  // With the rate replaced by 1, frame 10 is keyed at 10/1 seconds and frame 25 at 25/1. The start
  // key at frame 0 comes out as 0/1 either way.
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=0 10/1=1 25/1=0"));
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  const std::vector<hostsim::Critical> criticals = host().effects().Of<hostsim::Critical>();
  // Two listed frames on two tracks make four, so the start key adds no entry. The count is
  // asserted because front() below needs at least one entry.
  ASSERT_EQ(criticals.size(), 4u) << "one per listed frame and track";
  // All four from the one check of the time arithmetic.
  for (const hostsim::Critical& critical : criticals) {
    // Text, file and line are compared with the first entry and not with fixed values, so the
    // check may move to another line without breaking this test.
    EXPECT_EQ(critical.text, "Stop");
    EXPECT_FALSE(critical.file.empty());
    EXPECT_EQ(critical.file, criticals.front().file);
    EXPECT_GT(critical.line, 0);
    EXPECT_EQ(critical.line, criticals.front().line);
  }
  // The critical entries are recorded by the host but must not turn into a message to the user.
  EXPECT_EQ(host().effects().Count<hostsim::HostMessage>(), 0u);
}

TEST_F(BakeTest, ATagOnNoObjectChangesNothingAndSaysSo) {
  AddFrame(10);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  // One failed look-up of the tag's object is enough to stop the whole bake, so the fault is not
  // kept on.
  host().faults().Arm(FaultPoint::kTagObject, 1);
  Bake();
  EXPECT_EQ(host().faults().Failures(FaultPoint::kTagObject), 1);
  // One line covers both parameters, unlike the refusals further up, which report each visibility
  // by itself.
  EXPECT_EQ(ConsoleLines(),
            (std::vector<std::string>{"ConvertToKeyframes.",
                                      "Bake left both visibilities unchanged: the tag is on no object"}));
  EXPECT_EQ(TrackTexts(), BothTracks(" 0/1=0 2/5=1"));
  EXPECT_EQ(TrackChanges(), std::vector<std::string>{});
  // No key change either: the bake must give up before it starts to build a track.
  EXPECT_EQ(host().effects().Count<hostsim::KeyChange>(), 0u);
}

// ---- the listed objects -----------------------------------------------------

class ListedObjectsBakeTest : public BakeTest {
 protected:
  void SetUp() override {
    // Has to run first, because the document and the cube used below are set up there.
    BakeTest::SetUp();
    // Lamp and Fan are created in this order after the cube. Tests that read plays by index rely
    // on it, and lists that name Fan first use it to tell list order from document order.
    for (const char* name : {"Lamp", "Fan", "Gone"}) objects[name] = host().CreateObject(document, name);
    objects["Cube"] = cube;
  }

  // The tag's Objects list of the named objects; "Gone" is deleted after.
  void ListObjects(const std::vector<std::string>& names, bool bake_them) {
    // An unknown name makes at() throw, which fails the test instead of adding a null entry to the
    // list.
    std::vector<HostNode*> list;
    for (const std::string& name : names) list.push_back(objects.at(name));
    host().SetIncludeList(tag, list);
    // Call this once per test. The map keeps its pointer to the deleted node, so "Gone" must not
    // be looked up afterwards, and other lists that name it have to be filled before this call.
    host().DeleteNode(objects.at("Gone"));
    host().SetTagParameter(tag, KESTROVE_BAKE_OBJECTS, bake_them ? 1 : 0);
  }

  // For names whose node still exists, which rules out "Gone" once ListObjects has run.
  std::vector<std::string> TracksOf(const std::string& name) {
    std::vector<std::string> texts;
    for (const hostsim::TrackView& track : host().Tracks(objects.at(name))) texts.push_back(TrackText(track));
    return texts;
  }

  // "Lamp inserted 901", in the order the host saw them.
  std::vector<std::string> ChangesByObject() {
    std::vector<std::string> changes;
    for (const hostsim::TrackChange& change : host().effects().Of<hostsim::TrackChange>())
      changes.push_back(change.object + " " + ActionWord(change) + " " + std::to_string(change.id));
    return changes;
  }

  // Name to node, as bare pointers: the nodes belong to the host's document and nothing here frees
  // them.
  std::map<std::string, HostNode*> objects;
};

// A list, whether the objects are baked too, and the track changes that must follow, in order.
struct BakeListCase {
  const char* name;
  bool bake_them;
  std::vector<std::string> list;
  std::vector<std::string> changes;
};

void PrintTo(const BakeListCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class ObjectsListBakeTest : public ListedObjectsBakeTest, public testing::WithParamInterface<BakeListCase> {};

// The tag's object is baked first in each case, followed by the listed objects in list order when
// the option is on.
TEST_P(ObjectsListBakeTest, EachListedObjectThatExistsGetsTheTracksOfTheTagsObjectOnce) {
  const BakeListCase& c = GetParam();
  AddFrame(10);
  AddFrame(25);
  ListObjects(c.list, c.bake_them);
  host().effects().Clear();
  Bake();
  EXPECT_EQ(ChangesByObject(), c.changes);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});
  EXPECT_EQ(TracksOf("Cube"), BothTracks(" 0/1=0 2/5=1 1/1=0"));
  for (const char* listed : {"Lamp", "Fan"}) {
    // Whether an object should have tracks is read from the expected changes, so a case states it
    // only once. A baked object must have the very tracks of the cube, the others none. "Gone" is
    // not looked at, because its node is deleted.
    const bool baked = std::find(c.changes.begin(), c.changes.end(), std::string(listed) + " inserted 901") !=
                       c.changes.end();
    EXPECT_EQ(TracksOf(listed), baked ? TracksOf("Cube") : std::vector<std::string>{}) << listed;
  }
}

// In ListedTwice the second Lamp adds nothing, and Lamp keeps the place of its first entry. In
// TheTagsOwnObject the cube is not baked again by its own entries. InListOrder names Fan before
// Lamp, against the order in which they were created, so only the list can explain the result.
INSTANTIATE_TEST_SUITE_P(
    Lists, ObjectsListBakeTest,
    testing::Values(
        BakeListCase{"Off", false, {"Lamp", "Fan"}, {"Cube inserted 901", "Cube inserted 902"}},
        BakeListCase{"InListOrder",
                     true,
                     {"Fan", "Lamp"},
                     {"Cube inserted 901", "Cube inserted 902", "Fan inserted 901", "Fan inserted 902",
                      "Lamp inserted 901", "Lamp inserted 902"}},
        BakeListCase{"ListedTwice",
                     true,
                     {"Lamp", "Fan", "Lamp"},
                     {"Cube inserted 901", "Cube inserted 902", "Lamp inserted 901", "Lamp inserted 902",
                      "Fan inserted 901", "Fan inserted 902"}},
        BakeListCase{"TheTagsOwnObject",
                     true,
                     {"Cube", "Lamp", "Cube"},
                     {"Cube inserted 901", "Cube inserted 902", "Lamp inserted 901", "Lamp inserted 902"}},
        BakeListCase{"ADeletedListedObject",
                     true,
                     {"Gone", "Fan"},
                     {"Cube inserted 901", "Cube inserted 902", "Fan inserted 901", "Fan inserted 902"}},
        BakeListCase{"AnEmptyList", true, {}, {"Cube inserted 901", "Cube inserted 902"}}),
    [](const testing::TestParamInfo<BakeListCase>& info) { return std::string(info.param.name); });

// Three bakes: one frame, two frames, none. The listed object has to go through the same replacing
// and removing as the cube, and each object is finished with both parameters before the next one
// is begun.
TEST_F(ListedObjectsBakeTest, ARebakeReplacesTheListedObjectsTracksAndAnEmptyListRemovesThem) {
  AddFrame(10);
  ListObjects({"Lamp"}, true);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  Bake();
  EXPECT_EQ(TracksOf("Lamp"), BothTracks(" 0/1=0 2/5=1 1/1=0"));
  EXPECT_EQ(ChangesByObject(),
            (std::vector<std::string>{"Cube removed 901", "Cube inserted 901", "Cube removed 902",
                                      "Cube inserted 902", "Lamp removed 901", "Lamp inserted 901",
                                      "Lamp removed 902", "Lamp inserted 902"}));
  // An ASSERT, because with frames left in the list the last bake would replace the tracks and the
  // checks below would test something else.
  ASSERT_EQ(host().PressButton(tag, KESTROVE_REMOVE_ALL), 1);
  host().effects().Clear();
  Bake();
  EXPECT_EQ(ChangesByObject(), (std::vector<std::string>{"Cube removed 901", "Cube removed 902",
                                                         "Lamp removed 901", "Lamp removed 902"}));
  EXPECT_TRUE(TracksOf("Lamp").empty());
}

// A bake of an empty list removes the switched tracks of each object it bakes
// and says in one line how many it found. Before it, frame 10 was baked with
// both visibilities onto the tag's object and every object of both lists.
struct EmptyListBake {
  const char* name;
  int32_t switched;  // Switch at the bake of the empty list
  // Holds for the bake of the empty list only; the bake before it always includes the objects.
  bool bake_them;
  bool baked_before;
  std::vector<std::string> listed;
  std::vector<std::string> opposite;
  std::vector<std::string> changes;
  // The one console line after the press itself. It counts the tracks found and the objects they
  // were on.
  const char* line;
};

void PrintTo(const EmptyListBake& test_case, std::ostream* os) {
  *os << test_case.name;
}

class EmptyListBakeTest : public ListedObjectsBakeTest, public testing::WithParamInterface<EmptyListBake> {};

// Bakes once with a frame and both visibilities, empties the list, then narrows the settings to
// those of the case and bakes again. Tracks that the second bake does not cover must therefore be
// missing from the changes.
TEST_P(EmptyListBakeTest, RemovesTheSwitchedTracksAndSaysHowMany) {
  const EmptyListBake& c = GetParam();
  std::vector<HostNode*> opposite;
  // The nodes are looked up before ListObjects deletes "Gone".
  for (const std::string& name : c.opposite) opposite.push_back(objects.at(name));
  host().SetIncludeList(tag, opposite, KESTROVE_OPPOSITE);
  ListObjects(c.listed, true);
  if (c.baked_before) {
    AddFrame(10);
    Bake();
    // Takes out the only frame, so the list is empty again for the bake under test.
    RemoveSelected(0);
  }
  // Set only now. Earlier, Switch would have limited the first bake as well, and there would be no
  // track of the other visibility to show that it was spared.
  host().SetTagParameter(tag, KESTROVE_SWITCH, c.switched);
  host().SetTagParameter(tag, KESTROVE_BAKE_OBJECTS, c.bake_them ? 1 : 0);
  host().effects().Clear();
  Bake();
  EXPECT_EQ(ChangesByObject(), c.changes);
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", c.line}));
}

// Switch 0 covers both visibilities, 1 the editor and 2 the render. ListedAndOppositeObjects comes
// to six tracks: Cube, Lamp and Fan with two each, while Gone adds neither a track nor an object.
// EditorOnlyWithTheListedObjects has one track on each of two objects, and RenderOnly shows the
// wording for a single one.
INSTANTIATE_TEST_SUITE_P(
    Lists, EmptyListBakeTest,
    testing::Values(
        EmptyListBake{
            "TheTagsObjectOnly",
            0,
            false,
            true,
            {"Lamp"},
            {},
            {"Cube removed 901", "Cube removed 902"},
            "Bake removed 2 editor and render visibility tracks from 1 object: the frame list is empty"},
        EmptyListBake{"EditorOnlyWithTheListedObjects",
                      1,
                      true,
                      true,
                      {"Lamp"},
                      {},
                      {"Cube removed 901", "Lamp removed 901"},
                      "Bake removed 2 editor visibility tracks from 2 objects: the frame list is empty"},
        EmptyListBake{"RenderOnly",
                      2,
                      false,
                      true,
                      {"Lamp"},
                      {},
                      {"Cube removed 902"},
                      "Bake removed 1 render visibility track from 1 object: the frame list is empty"},
        // Lamp is opposite too: its tracks are gone by then and count once.
        EmptyListBake{
            "ListedAndOppositeObjects",
            0,
            true,
            true,
            {"Lamp", "Gone"},
            {"Fan", "Lamp"},
            {"Cube removed 901", "Cube removed 902", "Lamp removed 901", "Lamp removed 902",
             "Fan removed 901", "Fan removed 902"},
            "Bake removed 6 editor and render visibility tracks from 3 objects: the frame list is empty"},
        EmptyListBake{"NeverBaked",
                      0,
                      true,
                      false,
                      {"Lamp"},
                      {"Fan"},
                      {},
                      "Bake removed no visibility track: the frame list is empty"}),
    [](const testing::TestParamInfo<EmptyListBake>& info) { return std::string(info.param.name); });

// A re-bake whose include list the host does not give whole: every listed object
// keeps its old tracks and the console says why; the tag's object is baked.
// With Lamp and Fan listed, the host reads the list twice (the count, then
// each entry).
struct UnreadableList {
  const char* name;
  std::optional<FaultPoint> point;  // none: the host has no include-list library
  int64_t nth;                      // counted from the re-bake
  const char* line;
};

void PrintTo(const UnreadableList& test_case, std::ostream* os) {
  *os << test_case.name;
}

class UnreadableListBakeTest : public ListedObjectsBakeTest,
                               public testing::WithParamInterface<UnreadableList> {};

// A list read only in part must not be used in part. The tag's own object does not depend on it,
// so the cube is baked anew with frame 25 while Lamp and Fan keep the keys of the first bake.
TEST_P(UnreadableListBakeTest, EveryListedObjectKeepsItsOldTracksAndTheConsoleSaysWhy) {
  const UnreadableList& c = GetParam();
  AddFrame(10);
  ListObjects({"Lamp", "Fan"}, true);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  // The missing library is an option of the host and not a fault, so it has no nth call and no
  // failure count to check further down. Both are set after the first bake, which needs to read
  // the list whole.
  if (c.point) {
    host().faults().Arm(*c.point, c.nth);
  } else {
    host().options().provide_include_list_library = false;
  }
  Bake();
  if (c.point) {
    EXPECT_EQ(host().faults().Failures(*c.point), 1);
  }
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ConvertToKeyframes.", c.line}));
  EXPECT_EQ(TracksOf("Cube"), BothTracks(" 0/1=0 2/5=1 1/1=0"));
  EXPECT_EQ(TracksOf("Lamp"), BothTracks(" 0/1=0 2/5=1"));
  EXPECT_EQ(TracksOf("Fan"), BothTracks(" 0/1=0 2/5=1"));
  // Lamp and Fan are absent altogether. When the last entry fails, Lamp has already been read
  // without trouble and must still stay as it was.
  EXPECT_EQ(ChangesByObject(), (std::vector<std::string>{"Cube removed 901", "Cube inserted 901",
                                                         "Cube removed 902", "Cube inserted 902"}));
}

// Shared by the failures to read; running out of memory has a line of its own.
constexpr const char* kUnreadable =
    "Bake left the listed and opposite objects unchanged: the host could not read their lists";

// With two objects a read takes three steps: the count, Lamp, Fan. Steps 1 to 3 are therefore the
// first read and 4 to 6 the second, so LastEntryEmptyAtTheSecondRead is step 6. The list itself is
// fetched once per read, which gives 1 and 2 for kCustomData.
INSTANTIATE_TEST_SUITE_P(
    Reads, UnreadableListBakeTest,
    testing::Values(
        UnreadableList{"NoListAtTheFirstRead", FaultPoint::kCustomData, 1, kUnreadable},
        UnreadableList{"NoListAtTheSecondRead", FaultPoint::kCustomData, 2, kUnreadable},
        UnreadableList{"NoLibrary", std::nullopt, 0, kUnreadable},
        UnreadableList{"CountZeroAtTheFirstRead", FaultPoint::kIncludeList, 1, kUnreadable},
        UnreadableList{"FirstEntryEmptyAtTheFirstRead", FaultPoint::kIncludeList, 2, kUnreadable},
        UnreadableList{"LastEntryEmptyAtTheFirstRead", FaultPoint::kIncludeList, 3, kUnreadable},
        UnreadableList{"CountZeroAtTheSecondRead", FaultPoint::kIncludeList, 4, kUnreadable},
        UnreadableList{"FirstEntryEmptyAtTheSecondRead", FaultPoint::kIncludeList, 5, kUnreadable},
        UnreadableList{"LastEntryEmptyAtTheSecondRead", FaultPoint::kIncludeList, 6, kUnreadable},
        UnreadableList{
            "NoMemoryForTheList", FaultPoint::kAllocation, 1,
            "Bake left the listed and opposite objects unchanged: the host gave no memory for their lists"}),
    [](const testing::TestParamInfo<UnreadableList>& info) { return std::string(info.param.name); });

// A key of a listed object that the host refuses keeps that object's old track, as
// for the tag's object; the others are baked.
TEST_F(ListedObjectsBakeTest, ARefusedKeyOfAListedObjectKeepsItsOldTrackAndSaysSo) {
  AddFrame(10);
  ListObjects({"Lamp", "Fan"}, true);
  Bake();
  AddFrame(25);
  host().effects().Clear();
  // Three keys for each of Cube's tracks; the seventh is Lamp's first.
  host().faults().Arm(FaultPoint::kKeyAdd, 7);
  Bake();
  EXPECT_EQ(host().faults().Failures(FaultPoint::kKeyAdd), 1);
  // The line does not name the object, so the tracks below have to show that it was Lamp that kept
  // its old one.
  EXPECT_EQ(ConsoleLines(),
            (std::vector<std::string>{"ConvertToKeyframes.",
                                      "Bake left the editor visibility unchanged: the host refused a key"}));
  const std::string new_keys = " 0/1=0 2/5=1 1/1=0";
  EXPECT_EQ(TracksOf("Cube"), BothTracks(new_keys));
  std::vector<std::string> lamp = TracksOf("Lamp");
  // Sorted because only one of the two tracks was replaced, and its place among the object's
  // tracks is not what is tested.
  std::sort(lamp.begin(), lamp.end());
  EXPECT_EQ(lamp, (std::vector<std::string>{"901: 0/1=0 2/5=1", "902:" + new_keys}));
  // Fan comes after Lamp in the list, so this shows that a refusal does not end the bake for the
  // objects still to come.
  EXPECT_EQ(TracksOf("Fan"), BothTracks(new_keys));
}

// The parameter is the option to bake the objects too.
class ListedObjectsReplayTest : public ListedObjectsBakeTest, public testing::WithParamInterface<bool> {};

// The hand-over to a render farm or an exporter: bake, delete the tag, play.
// Only with the objects baked too do the listed objects play as with the tag.
TEST_P(ListedObjectsReplayTest, AfterTheTagIsDeletedTheListedObjectsPlayAsBeforeOnlyWhenBaked) {
  const bool bake_them = GetParam();
  StartHidden();
  // Out of order on purpose, together with a hidden start and a list that has a deleted entry and
  // a repeated one.
  for (int32_t frame : {12, 3, 20, 7}) AddFrame(frame);
  ListObjects({"Lamp", "Gone", "Fan", "Lamp"}, bake_them);
  // Played before the bake, while the tag alone drives the objects. Frames -5 to 30 reach past the
  // first switch at 3 and the last at 20.
  const std::vector<std::string> with_tag = PlayedModes(host().PlayFrames(document, -5, 30));
  Bake();
  host().DeleteNode(tag);
  // The pointer is dead after DeleteNode, so it is cleared to keep later code from using the node.
  tag = nullptr;
  const std::vector<std::string> baked = PlayedModes(host().PlayFrames(document, -5, 30));
  // Cube, Lamp and Fan, in the order they were created; Gone is deleted and has no entry. The
  // count guards the indexing below.
  ASSERT_EQ(with_tag.size(), 3u);
  EXPECT_EQ(baked[0], with_tag[0]) << "Cube";
  // Compares the comparison itself with the option. When the objects are not baked their play must
  // differ, which proves that the tag had really been switching them and that the equal case is no
  // accident.
  EXPECT_EQ(baked[1] == with_tag[1], bake_them) << with_tag[1] << "\n" << baked[1];
  EXPECT_EQ(baked[2] == with_tag[2], bake_them) << with_tag[2] << "\n" << baked[2];
}

// testing::Bool() supplies false and then true, named "Off" and "On".
INSTANTIATE_TEST_SUITE_P(BakeTheObjectsToo, ListedObjectsReplayTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

// ---- the baked tracks replay the tag --------------------------------------

std::string FramesText(const std::vector<int32_t>& frames) {
  std::string text;
  // Only the first frame finds the text empty, so a comma goes before each later one: {3, 7, 12}
  // gives "3,7,12".
  for (int32_t frame : frames) text += (text.empty() ? "" : ",") + std::to_string(frame);
  return text;
}

// The first frame at which two plays of one object differ, or "".
std::string FirstDifference(const std::vector<hostsim::FrameVisibility>& tag_play,
                            const std::vector<hostsim::FrameVisibility>& baked_play) {
  // Has to come before the loop, which uses one index for both plays and takes its limit from the
  // tag's.
  if (tag_play.size() != baked_play.size()) return "plays of different lengths";
  for (size_t i = 0; i < tag_play.size(); ++i) {
    const hostsim::FrameVisibility& a = tag_play[i];
    const hostsim::FrameVisibility& b = baked_play[i];
    // Either mode alone is enough to count as a difference. The message then gives both as
    // editor/render, for instance "frame 12: tag 1/1, baked 0/1".
    if (a.editor != b.editor || a.render != b.render) {
      return "frame " + std::to_string(a.frame) + ": tag " + std::to_string(a.editor) + "/" +
             std::to_string(a.render) + ", baked " + std::to_string(b.editor) + "/" +
             std::to_string(b.render);
    }
  }
  return "";
}

// Each frame of order evaluated in turn, with the object's modes after it.
std::vector<hostsim::FrameVisibility> PlayInOrder(hostsim::Host& host, HostNode* scene, HostNode* object,
                                                  const std::vector<int32_t>& order) {
  std::vector<hostsim::FrameVisibility> timeline;
  for (int32_t frame : order) {
    // Frame 30 at 60 fps becomes 30/60, half a second. The scene's own rate is used, so the time
    // falls on the frame whatever rate the list was drawn with.
    host.SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(scene->frame_rate)});
    host.Evaluate(scene);
    // A missing parameter is taken as HOST_SHOW_DEFAULT, so an object the tag never wrote to and
    // one with that value count as the same.
    timeline.push_back({frame,
                        host.IntParameter(object, HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT),
                        host.IntParameter(object, HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT)});
  }
  return timeline;
}

// The frames around the list in a random order: jumps and scrubs both ways.
TEST_F(BakeTest, BakedTracksReplayTheTagsTimeline) {
  const uint32_t seed = PropertySeed();
  std::cout << "bake property: seed " << seed << "\n";
  // Adds the seed to each failure inside this test, so a failing run can be repeated with the same
  // draws.
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  std::mt19937 random(seed);
  // Never zero: an empty list has no smallest or largest frame to build the order from.
  std::uniform_int_distribution<int> length(1, 12);
  std::uniform_int_distribution<int32_t> frame(-60, 200);
  const int32_t rates[] = {24, 25, 30, 60};
  std::uniform_int_distribution<size_t> rate_index(0, std::size(rates) - 1);
  for (int list = 0; list < 200; ++list) {
    std::vector<int32_t> frames(static_cast<size_t>(length(random)));
    // Drawn independently, so a list can hold the same frame twice, negative frames, and frames in
    // no order.
    for (int32_t& f : frames) f = frame(random);
    const int32_t frame_rate = rates[rate_index(random)];
    std::vector<int32_t> order;
    // A list with the single frame 0 gives the order -5 to 5. The start key then lies at frame -1,
    // so the order also reaches frames before the first key.
    for (int32_t f = *std::min_element(frames.begin(), frames.end()) - 5;
         f <= *std::max_element(frames.begin(), frames.end()) + 5; ++f) {
      order.push_back(f);
    }
    // Evaluating out of order checks that the state at a frame depends on the frame alone and not
    // on the one evaluated before it.
    std::shuffle(order.begin(), order.end(), random);
    for (bool start_hidden : {false, true}) {
      // Each start state gets a document of its own; otherwise the tracks of the first bake would
      // still be there when the second tag plays.
      HostNode* scene = host().CreateDocument("Play");
      host().SetFrameRate(scene, frame_rate);
      HostNode* object = host().CreateObject(scene, "Cube");
      HostNode* played = host().CreateTag(object, KESTROVE_PLUGIN_ID);
      ASSERT_NE(played, nullptr);
      host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden ? 1 : 0);
      for (int32_t f : frames) AddFrame(f, played);
      // Must stay ahead of the bake: the bake writes the start state that the tag took over in an
      // evaluation, so without this play a hidden start would be baked as shown.
      const std::vector<hostsim::FrameVisibility> by_tag = PlayInOrder(host(), scene, object, order);
      EXPECT_EQ(host().PressButton(played, KESTROVE_CONVERT), 1);
      // The tag has to be gone before the second play, or it would still be switching the object
      // and the tracks would prove nothing.
      host().DeleteNode(played);
      const std::vector<hostsim::FrameVisibility> by_tracks = PlayInOrder(host(), scene, object, order);
      const std::string difference = FirstDifference(by_tag, by_tracks);
      host().DeleteNode(scene);
      host().effects().Clear();
      // Checked after the clean-up, since a failing ASSERT returns from the test at once. The text
      // names the frames, the rate and the start state of the failing case.
      ASSERT_EQ(difference, "") << "frames " << FramesText(frames) << " at " << frame_rate
                                << " fps, starting " << (start_hidden ? "hidden" : "shown");
    }
  }
}

// Every object's modes after each frame of order is evaluated in turn, one
// line per evaluation: "12: Cube 01 A 22 ...", objects in document order.
std::vector<std::string> PlayAllInOrder(hostsim::Host& host, HostNode* scene,
                                        const std::vector<int32_t>& order) {
  std::vector<std::string> lines;
  for (int32_t frame : order) {
    host.SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(scene->frame_rate)});
    host.Evaluate(scene);
    std::string line = std::to_string(frame) + ":";
    for (HostNode* object : host.Objects(scene)) {
      // The two digits are joined without a space, so "Cube 01" means editor 0 and render 1.
      line +=
          " " + host.Name(object) + " " +
          std::to_string(host.IntParameter(object, HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT)) +
          std::to_string(host.IntParameter(object, HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT));
    }
    lines.push_back(line);
  }
  return lines;
}

std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  // An empty list gives an empty text, which the failure message then shows as nothing after
  // "objects" or "opposite".
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// The same with the objects baked too: listed objects with a delay (which
// the tag's own object, second entries and a deleted object do not count
// towards), opposite objects, objects in both lists, every Switch and Shown
// as value, every Order, and frames typed or drawn by a random pattern. After
// the tag is deleted every object plays from its tracks as it did with the
// tag.
TEST_F(BakeTest, BakedTracksReplayTheListedAndOppositeObjectsToo) {
  const uint32_t seed = PropertySeed();
  std::cout << "bake property with the objects: seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(1, 10);
  std::uniform_int_distribution<int32_t> frame(-60, 200);
  std::uniform_int_distribution<int32_t> delay(-25, 25);
  // Reaches one below 0 and one above 2, so Switch values beyond the three that select both,
  // editor or render are played too.
  std::uniform_int_distribution<int32_t> switch_value(-1, 3);
  std::uniform_int_distribution<int32_t> shown_as(-1, 2);
  std::uniform_int_distribution<int> listed_count(0, 5);
  std::uniform_int_distribution<int> opposite_count(0, 4);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int32_t> order_value(-1, 3);
  std::uniform_int_distribution<int32_t> seed_value(0, 1000);
  std::uniform_int_distribution<int32_t> span(0, 80);
  std::uniform_int_distribution<int32_t> every(1, 8);
  std::uniform_int_distribution<int32_t> shortest_gap(1, 3);
  const std::vector<std::string> pool = {"Cube", "A", "B", "C", "D", "Gone"};
  // Each entry is drawn from the whole pool, so a list can name the tag's own object, the deleted
  // one or the same object several times, and both lists can share an object.
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  const int32_t rates[] = {24, 25, 30, 60};
  std::uniform_int_distribution<size_t> rate_index(0, std::size(rates) - 1);
  for (int round = 0; round < 120; ++round) {
    std::vector<int32_t> frames(static_cast<size_t>(length(random)));
    for (int32_t& f : frames) f = frame(random);
    const int32_t frame_rate = rates[rate_index(random)];
    // The coin is thrown first, so rounds without a delay are common and do not depend on the
    // range happening to give 0.
    const int32_t d = coin(random) != 0 ? 0 : delay(random);
    const int32_t switched = switch_value(random);
    const int32_t shown = shown_as(random);
    const int32_t start_hidden = coin(random);
    const int32_t object_order = order_value(random);
    const int32_t seed_of_tag = seed_value(random);
    const bool drawn = coin(random) != 0;
    // Uses the first typed frame as the start of the pattern. It is read in each round, drawn or
    // not, and before the list is cleared.
    const int32_t pattern_from = frames.front();
    const int32_t pattern_to = pattern_from + span(random);
    const int32_t pattern_every = every(random);
    const int32_t pattern_gap = shortest_gap(random);
    std::vector<std::string> listed(static_cast<size_t>(listed_count(random)));
    for (std::string& name : listed) name = pool[pick(random)];
    std::vector<std::string> opposites(static_cast<size_t>(opposite_count(random)));
    for (std::string& name : opposites) name = pool[pick(random)];
    if (drawn) {
      frames.clear();
      // The tag's own choice of frames is not read back. The full range from pattern_from to
      // pattern_to takes its place, so the order built below covers any frame the pattern can pick
      // within it.
      for (int64_t f = pattern_from; f <= pattern_to; ++f) frames.push_back(static_cast<int32_t>(f));
    }
    // Far enough either side for the last listed object's shifted frames.
    const int32_t margin = 5 + 4 * std::abs(d);
    std::vector<int32_t> order;
    for (int32_t f = *std::min_element(frames.begin(), frames.end()) - margin;
         f <= *std::max_element(frames.begin(), frames.end()) + margin; ++f) {
      order.push_back(f);
    }
    std::shuffle(order.begin(), order.end(), random);

    HostNode* scene = host().CreateDocument("Play");
    host().SetFrameRate(scene, frame_rate);
    std::map<std::string, HostNode*> objects;
    for (const std::string& name : pool) objects[name] = host().CreateObject(scene, name);
    HostNode* played = host().CreateTag(objects.at("Cube"), KESTROVE_PLUGIN_ID);
    ASSERT_NE(played, nullptr);
    host().SetTagParameter(played, KESTROVE_PATTERN_SEED, seed_of_tag);
    if (drawn) {
      host().SetTagParameter(played, KESTROVE_PATTERN_KIND, 1);
      host().SetTagParameter(played, KESTROVE_PATTERN_FROM, pattern_from);
      host().SetTagParameter(played, KESTROVE_PATTERN_TO, pattern_to);
      host().SetTagParameter(played, KESTROVE_PATTERN_STEP, pattern_every);
      host().SetTagParameter(played, KESTROVE_PATTERN_MIN_GAP, pattern_gap);
      // Pressed once the kind, range, step and gap are in place. The result 1 is checked because a
      // tag without frames would play and bake nothing worth comparing.
      EXPECT_EQ(host().PressButton(played, KESTROVE_ADD_PATTERN), 1);
    } else {
      for (int32_t f : frames) AddFrame(f, played);
    }
    host().SetTagParameter(played, KESTROVE_ORDER, object_order);
    // Fills both lists through the same steps. Each pair holds its own copy of the names, and the
    // entries keep their order and repeats, which the delay and the handling of second entries
    // depend on.
    for (const auto& [list, names] :
         {std::pair{KESTROVE_OBJECTS, listed}, std::pair{KESTROVE_OPPOSITE, opposites}}) {
      std::vector<HostNode*> entries;
      for (const std::string& name : names) entries.push_back(objects.at(name));
      host().SetIncludeList(played, entries, list);
    }
    // The node goes after the lists are set and before the first play, so both plays run with the
    // same set of objects.
    host().DeleteNode(objects.at("Gone"));
    host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden);
    host().SetTagParameter(played, KESTROVE_DELAY, d);
    host().SetTagParameter(played, KESTROVE_SWITCH, switched);
    host().SetTagParameter(played, KESTROVE_SHOWN_AS, shown);
    // Without this the listed and opposite objects would get no tracks and could not play as
    // before once the tag is deleted.
    host().SetTagParameter(played, KESTROVE_BAKE_OBJECTS, 1);

    const std::vector<std::string> by_tag = PlayAllInOrder(host(), scene, order);
    // The bake's console lines are compared whole below, so anything left from the first play has
    // to go.
    host().effects().Clear();
    EXPECT_EQ(host().PressButton(played, KESTROVE_CONVERT), 1);
    const std::vector<std::string> console = ConsoleLines();
    host().DeleteNode(played);
    const std::vector<std::string> by_tracks = PlayAllInOrder(host(), scene, order);
    host().DeleteNode(scene);
    host().effects().Clear();
    // Put together before the checks, because both of them print it. It uses only plain values, so
    // it does not matter that the scene is already deleted.
    const std::string where =
        "frames " + FramesText(frames) + " at " + std::to_string(frame_rate) + " fps, starting " +
        (start_hidden != 0 ? "hidden" : "shown") + ", delay " + std::to_string(d) + ", switch " +
        std::to_string(switched) + ", shown as " + std::to_string(shown) + ", objects " + NamesText(listed) +
        ", opposite " + NamesText(opposites) + ", order " + std::to_string(object_order) + " seed " +
        std::to_string(seed_of_tag) +
        (drawn ? ", drawn from " + std::to_string(pattern_from) + " to " + std::to_string(pattern_to) +
                     " every " + std::to_string(pattern_every) + " gap " + std::to_string(pattern_gap)
               : "");
    // Checked ahead of the timelines: if the bake reported a refusal, that line explains a
    // mismatch better than the frames would.
    ASSERT_EQ(console, std::vector<std::string>{"ConvertToKeyframes."}) << where;
    const auto mismatch = std::mismatch(by_tag.begin(), by_tag.end(), by_tracks.begin(), by_tracks.end());
    // Prints the two lines of the first evaluation that differs, each with its frame number and
    // the modes of all objects.
    ASSERT_TRUE(mismatch.first == by_tag.end())
        << where << "\n  tag:   " << *mismatch.first
        << "\n  baked: " << (mismatch.second == by_tracks.end() ? std::string("none") : *mismatch.second);
  }
}

}  // namespace
}  // namespace kestrove_test

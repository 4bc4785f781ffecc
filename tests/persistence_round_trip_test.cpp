// The frame list goes wherever the tag's parameters go: into document files
// and back, into copies of the tag's object, into the copy a render runs on,
// and a new or restored instance runs the frame rule again.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/persistence_fixture.h"
#include "tests/support/played_modes.h"
#include "tests/support/switch_rule_model.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using hostsim::FaultPoint;

std::vector<int32_t> ManyFrames() {
  std::vector<int32_t> frames;
  for (int32_t i = 0; i < 40; ++i) frames.push_back((i * 17) % 40 * 3 - 50);  // -50..67, shuffled
  return frames;
}

struct ListCase {
  const char* name;
  std::vector<int32_t> frames;  // in the order entered
  int32_t start_hidden;
};

void PrintTo(const ListCase& list, std::ostream* out) {
  *out << list.name;
}

std::vector<ListCase> ListCases() {
  return {{"Empty", {}, 0},
          {"EmptyStartHidden", {}, 1},
          {"One", {7}, 0},
          {"OneStartHidden", {7}, 1},
          {"Negative", {12, -5, 0, -30}, 0},
          {"NegativeStartHidden", {12, -5, 0, -30}, 1},
          {"Many", ManyFrames(), 0},
          {"ManyStartHidden", ManyFrames(), 1}};
}

// The drop-down's labels for frames listed ascending from a start state.
std::vector<std::string> LabelsFor(const std::vector<int64_t>& ascending, int32_t start_hidden) {
  if (ascending.empty()) return {"      "};
  std::vector<std::string> labels;
  for (size_t i = 0; i < ascending.size(); ++i) {
    const bool hidden = ModeAtPosition(i, start_hidden) == HOST_SHOW_OFF;
    labels.push_back((hidden ? "Frame Off - " : "Frame On - ") + std::to_string(ascending[i]));
  }
  return labels;
}

class ListRoundTripTest : public PersistenceTest, public testing::WithParamInterface<ListCase> {
 protected:
  // The new instance holds the list and the parameters. Its start state is
  // taken from 1008 at its first evaluation, which marks its panel when 1008
  // is set, and then its panel matches.
  void ExpectSameList(HostNode* copy, HostNode* copy_document) {
    std::vector<int64_t> expected(GetParam().frames.begin(), GetParam().frames.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SavedFrames(copy), expected);
    EXPECT_EQ(host().IntParameter(copy, KESTROVE_START_HIDDEN), GetParam().start_hidden);
    EXPECT_EQ(FrameLabels(copy), LabelsFor(expected, 0));
    host().effects().Clear();
    host().SetTime(copy_document, HostTime{0, static_cast<double>(rate)});
    host().Evaluate(copy_document);
    EXPECT_EQ(DirtyMarks(), GetParam().start_hidden != 0 ? 1u : 0u);
    EXPECT_EQ(FrameLabels(copy), LabelsFor(expected, GetParam().start_hidden));
    EXPECT_EQ(FrameLabels(copy), FrameLabels(tag));
  }
};

INSTANTIATE_TEST_SUITE_P(Lists, ListRoundTripTest, testing::ValuesIn(ListCases()),
                         [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_P(ListRoundTripTest, SaveAndLoadKeepTheList) {
  StartList(GetParam().frames, GetParam().start_hidden);
  EvaluateAt(0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  ASSERT_NE(loaded_tag, nullptr);
  ExpectSameList(loaded_tag, loaded);
}

TEST_P(ListRoundTripTest, DuplicateKeepsTheList) {
  StartList(GetParam().frames, GetParam().start_hidden);
  EvaluateAt(0);
  std::string error;
  HostNode* copy = host().DuplicateObject(cube, "Cube copy", &error);
  ASSERT_NE(copy, nullptr) << error;
  ExpectSameList(host().Tags(copy).at(0), document);
}

// The render runs on a copy, so it shows the switching that playing the same
// frames in the editor shows, listed objects too, and the document stays as it was.
TEST_P(ListRoundTripTest, RenderShowsTheSwitchingOfEditorPlayback) {
  StartList(GetParam().frames, GetParam().start_hidden);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  const std::vector<int64_t> saved_before = SavedFrames(tag);

  std::string error;
  const auto rendered = host().RenderFrames(document, -55, 75, &error);
  ASSERT_TRUE(rendered.has_value()) << error;

  EXPECT_EQ(host().Documents().size(), 1u);
  EXPECT_EQ(host().LiveTagInstances(), 1u);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_RENDER), HOST_SHOW_DEFAULT);
  EXPECT_EQ(SavedFrames(tag), saved_before);
  // The tag itself was never evaluated: its first evaluation takes over its start state.
  host().effects().Clear();
  const std::vector<hostsim::ObjectTimeline> played = host().PlayFrames(document, -55, 75);
  EXPECT_EQ(DirtyMarks(), GetParam().start_hidden != 0 ? 1u : 0u);
  ASSERT_EQ(rendered->size(), played.size());
  for (size_t object = 0; object < played.size(); ++object) {
    SCOPED_TRACE(played[object].object);
    EXPECT_EQ((*rendered)[object].object, played[object].object);
    const std::vector<hostsim::FrameVisibility> played_frames = FramesOf(played[object]);
    const std::vector<hostsim::FrameVisibility> rendered_frames = FramesOf((*rendered)[object]);
    ASSERT_EQ(rendered_frames.size(), played_frames.size());
    for (size_t frame = 0; frame < played_frames.size(); ++frame) {
      EXPECT_EQ(rendered_frames[frame].frame, played_frames[frame].frame);
      EXPECT_EQ(rendered_frames[frame].render, played_frames[frame].render)
          << "frame " << played_frames[frame].frame;
    }
  }
  if (!GetParam().frames.empty()) {
    // The listed frames do switch: the render is not a constant.
    const std::vector<hostsim::FrameVisibility> cube_frames = FramesOf((*rendered)[0]);
    EXPECT_TRUE(std::any_of(
        cube_frames.begin(), cube_frames.end(),
        [](const hostsim::FrameVisibility& visibility) { return visibility.render == HOST_SHOW_OFF; }));
    EXPECT_EQ(FramesOf((*rendered)[1]).back().render, cube_frames.back().render);
  }
}

// A copied or loaded instance starts as a changed list: its first evaluation
// runs the frame rule, even at the frame the original last found unlisted.
TEST_F(PersistenceTest, NewInstanceRunsTheFrameRuleAtItsFirstEvaluation) {
  StartList({5}, 0);
  EvaluateAt(0);  // unlisted: the original may skip frame 0 from now on
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* copy = host().DuplicateObject(cube, "Cube copy");
  ASSERT_NE(copy, nullptr);

  // Both new instances write at frame 0; the original does not.
  host().effects().Clear();
  EvaluateAt(0);
  host().Evaluate(loaded);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube copy 901 = 0", "Cube copy 902 = 0", "Cube 901 = 0",
                                                "Cube 902 = 0"}));
}

// A read into a live instance (as an undo step restores the tag) is a list
// change too: the frame rule runs again at the frame last found unlisted.
TEST_F(PersistenceTest, ReadIntoAUsedInstanceRunsTheFrameRuleAgain) {
  StartList({5}, 0);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(host().WriteTag(tag, &bytes), 1);
  RemoveSelected(0);
  EvaluateAt(5);
  EvaluateAt(5);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_DEFAULT);
  ASSERT_EQ(host().ReadTag(tag, bytes), 1);
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{5}));
  EvaluateAt(5);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// The new parameters live in the container and the frames they make in the
// list: both go into files and copies, and the loaded tag's buttons use them.
TEST_F(PersistenceTest, ThePatternAndItsFramesGoIntoFilesAndCopies) {
  StartScene();
  const std::map<int32_t, int32_t> set = {{KESTROVE_PATTERN_FROM, -20},
                                          {KESTROVE_PATTERN_TO, 20},
                                          {KESTROVE_PATTERN_STEP, 8},
                                          {KESTROVE_SHIFT_BY, 3},
                                          {KESTROVE_BAKE_OBJECTS, 1}};
  for (const auto& [id, value] : set) host().SetTagParameter(tag, id, value);
  ASSERT_EQ(host().PressButton(tag, KESTROVE_ADD_PATTERN), 1);
  ASSERT_EQ(host().PressButton(tag, KESTROVE_SHIFT_FRAMES), 1);
  const std::vector<int64_t> frames = {-17, -9, -1, 7, 15, 23};
  ASSERT_EQ(SavedFrames(tag), frames);

  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  std::string error;
  HostNode* copy_object = host().DuplicateObject(cube, "Cube copy", &error);
  ASSERT_NE(copy_object, nullptr) << error;
  for (HostNode* other : {TagOf(loaded, "Cube"), host().Tags(copy_object).at(0)}) {
    for (const auto& [id, value] : set) EXPECT_EQ(host().IntParameter(other, id), value) << id;
    EXPECT_EQ(SavedFrames(other), frames);
    // Shift by 3 once more, and the pattern again beside the shifted frames.
    ASSERT_EQ(host().PressButton(other, KESTROVE_SHIFT_FRAMES), 1);
    ASSERT_EQ(host().PressButton(other, KESTROVE_ADD_PATTERN), 1);
    EXPECT_EQ(SavedFrames(other), (std::vector<int64_t>{-20, -14, -12, -6, -4, 2, 4, 10, 12, 18, 20, 26}));
  }
  EXPECT_EQ(SavedFrames(tag), frames) << "the original stays as it was";
}

// Frames added out of order and saved before anything read them come back
// in order.
TEST_F(PersistenceTest, AListSavedUnreadLoadsInOrder) {
  StartList({30, 10, 20}, 0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SavedFrames(TagOf(loaded, "Cube")), (std::vector<int64_t>{10, 20, 30}));
}

// The round trip across instances, as plug-in validators run it: random tag
// states saved, the document destroyed, the file opened in a fresh document
// and saved again give the same bytes.
TEST_F(PersistenceTest, RandomStatesSaveOpenAndSaveAgainToTheSameBytes) {
  StartPlugin();
  for (uint32_t seed : {1u, 2u, 3u, 20261218u}) {
    std::cout << "round trip: seed " << seed << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 25; ++round) {
      HostNode* scene = host().CreateDocument("Round");
      host().SetFrameRate(scene, std::uniform_int_distribution<int32_t>(1, 60)(random));
      std::vector<HostNode*> objects;
      const int object_count = std::uniform_int_distribution<int>(1, 4)(random);
      for (int i = 0; i < object_count; ++i)
        objects.push_back(host().CreateObject(scene, "O" + std::to_string(i)));
      for (HostNode* object : objects) {
        if (random() % 3 == 0) continue;
        HostNode* state = host().CreateTag(object, KESTROVE_PLUGIN_ID);
        ASSERT_NE(state, nullptr);
        const int frames = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < frames; ++i)
          AddFrame(std::uniform_int_distribution<int32_t>(-100, 500)(random), state);
        host().SetTagParameter(state, KESTROVE_START_HIDDEN, static_cast<int32_t>(random() % 2));
        std::vector<HostNode*> listed;
        for (HostNode* other : objects) {
          if (random() % 2 == 0) listed.push_back(other);
        }
        host().SetIncludeList(state, listed);
        host().SetTime(scene, HostTime{static_cast<double>(random() % 200), 25});
        host().Evaluate(scene);
        if (random() % 2 == 0) {
          EXPECT_EQ(host().PressButton(state, KESTROVE_CONVERT), 1);
        }
      }
      const fs::path first = File("first.ksdf");
      const fs::path second = File("second.ksdf");
      std::string error;
      ASSERT_TRUE(host().SaveDocument(scene, first, &error)) << error;
      host().DeleteNode(scene);
      HostNode* opened = Load(first);
      ASSERT_NE(opened, nullptr);
      ASSERT_TRUE(host().SaveDocument(opened, second, &error)) << error;
      host().DeleteNode(opened);
      ASSERT_EQ(ReadBytes(first), ReadBytes(second)) << "round " << round;
      host().effects().Clear();
    }
  }
}

TEST_F(PersistenceTest, CopiesAreIndependentOfTheOriginal) {
  StartList({10, 20}, 0);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  HostNode* copy = host().DuplicateObject(cube, "Cube copy");
  ASSERT_NE(copy, nullptr);
  HostNode* copy_tag = host().Tags(copy).at(0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");

  AddFrame(30, copy_tag);
  RemoveSelected(0);  // 10 from the original
  AddFrame(40, loaded_tag);
  host().SetIncludeList(copy_tag, {});
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{20}));
  EXPECT_EQ(SavedFrames(copy_tag), (std::vector<int64_t>{10, 20, 30}));
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{10, 20, 40}));
  EXPECT_EQ(tag->data.IncludeList(KESTROVE_OBJECTS)->entries.size(), 1u);

  // The copy lives on without its original.
  host().DeleteNode(cube);
  host().SetTime(document, HostTime{30, static_cast<double>(rate)});
  host().Evaluate(document);
  EXPECT_EQ(Mode(copy, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// A tag that refuses its copy refuses the whole copy: nothing of it stays.
TEST_F(PersistenceTest, RefusedCopyLeavesNothing) {
  StartList({4}, 0);
  const Baseline before = Now();
  // The first allocation is the new instance, the second its list.
  host().faults().Arm(FaultPoint::kAllocation, 2);
  std::string error;
  EXPECT_EQ(host().DuplicateObject(cube, "Cube copy", &error), nullptr);
  EXPECT_NE(error.find("copy_to entry answered false"), std::string::npos) << error;
  EXPECT_EQ(host().Objects(document).size(), 1u);
  host().faults().Arm(FaultPoint::kAllocation, 2);
  EXPECT_FALSE(host().RenderFrames(document, 0, 5, &error).has_value());
  EXPECT_NE(error.find("copy of document \"Scene\" refused"), std::string::npos) << error;
  EXPECT_EQ(host().effects().Count<hostsim::HostMessage>(), 2u);
  EXPECT_EQ(Now().documents, before.documents);
  EXPECT_EQ(Now().instances, before.instances);
  EXPECT_EQ(Now().blocks, before.blocks);
}

// Saving what was loaded gives the same bytes: nothing is lost or reordered,
// include lists name the loaded objects, tracks and keys come back.
TEST_F(PersistenceTest, SaveLoadSaveGivesTheSameBytes) {
  StartList({20, -3, 8}, 1);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  host().SetTime(document, HostTime{13, 25});
  ASSERT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  const fs::path first = Save("first.ksdf");
  HostNode* loaded = Load(first);
  ASSERT_NE(loaded, nullptr);
  const fs::path second = File("second.ksdf");
  std::string error;
  ASSERT_TRUE(host().SaveDocument(loaded, second, &error)) << error;
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));

  HostNode* loaded_sphere = host().FindObject(loaded, "Sphere");
  const HostIncludeList* list = TagOf(loaded, "Cube")->data.IncludeList(KESTROVE_OBJECTS);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries.size(), 1u);
  EXPECT_EQ(hostsim::ResolveReference(list->entries[0]), loaded_sphere);
  const std::vector<hostsim::TrackView> tracks = host().Tracks(host().FindObject(loaded, "Cube"));
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].keys.size(), 4u);
}

}  // namespace
}  // namespace kestrove_test

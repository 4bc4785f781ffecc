// Switch and Shown as: which of the two visibility parameters the tag writes,
// and what it writes for shown, wherever it writes: its object, the listed and
// opposite objects, the start-state change, the reset of an object that leaves
// a list, the bake's tracks and keys, and the replay of those tracks.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/played_modes.h"
#include "tests/support/visibility_scene.h"

namespace kestrove_test {
namespace {

struct SwitchRow {
  const char* name;
  int32_t value;
  std::vector<int32_t> switched;  // in the order the tag writes them
};

struct ShownRow {
  const char* name;
  int32_t value;
  int32_t shown;  // what the tag writes for shown
};

// Values out of range count as the defaults.
const SwitchRow kSwitchRows[] = {
    {"EditorAndRender", 0, {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}},
    {"EditorOnly", 1, {HOST_OBJECT_SHOW_IN_EDITOR}},
    {"RenderOnly", 2, {HOST_OBJECT_SHOW_IN_RENDER}},
    {"Three", 3, {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}},
    {"MinusOne", -1, {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}},
};

const ShownRow kShownRows[] = {
    {"On", 0, HOST_SHOW_ON},
    {"Default", 1, HOST_SHOW_DEFAULT},
    {"Two", 2, HOST_SHOW_ON},
    {"MinusOne", -1, HOST_SHOW_ON},
};

class SwitchedVisibilityTest : public VisibilitySceneTest,
                               public testing::WithParamInterface<std::tuple<SwitchRow, ShownRow>> {
 protected:
  const std::vector<int32_t>& Switched() const { return std::get<0>(GetParam()).switched; }
  int32_t Shown() const { return std::get<1>(GetParam()).shown; }
  bool IsSwitched(int32_t parameter) const {
    return std::find(Switched().begin(), Switched().end(), parameter) != Switched().end();
  }
  // The writes of value to the switched parameters of object.
  std::vector<std::string> W(const std::string& object, int32_t value) const {
    return WritesOf(object, Switched(), value);
  }
  void ChooseTheRows() {
    Set(KESTROVE_SWITCH, std::get<0>(GetParam()).value);
    Set(KESTROVE_SHOWN_AS, std::get<1>(GetParam()).value);
  }
  // "901: keys" for each parameter, the switched ones with switched_keys and
  // the other with other_keys, in parameter order.
  std::vector<std::string> Tracks(const std::string& switched_keys, const std::string& other_keys) const {
    std::vector<std::string> tracks;
    for (int32_t parameter : {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}) {
      const std::string& keys = IsSwitched(parameter) ? switched_keys : other_keys;
      if (!keys.empty()) tracks.push_back(std::to_string(parameter) + ":" + keys);
    }
    return tracks;
  }
  std::string Keys(std::initializer_list<std::pair<const char*, int32_t>> keys) const {
    std::string text;
    for (const auto& [time, value] : keys) text += std::string(" ") + time + "=" + std::to_string(value);
    return text;
  }
};

// Cube lists 10 and 20 and starts shown; Lamp is listed (without delay), Old
// is listed until it leaves, Bulb is an opposite object.
TEST_P(SwitchedVisibilityTest, EveryEvaluationWritesOnlyTheSwitchedParametersWithTheShownValue) {
  StartWithObjects({"Lamp", "Old", "Bulb"});
  AddFrame(10);
  AddFrame(20);
  ListObjects({"Lamp", "Old"});
  ListOpposites({"Bulb"});
  ChooseTheRows();
  const int32_t shown = Shown();
  const int32_t off = HOST_SHOW_OFF;

  Forget();
  EvaluateAt(5);
  EXPECT_EQ(Writes(), Concat({W("Cube", shown), W("Lamp", shown), W("Old", shown), W("Bulb", off)}));

  // The start-state change, then the frame rule at 15 (shown when starting
  // hidden); Old leaves the list and goes back to the default.
  ListObjects({"Lamp"});
  Set(KESTROVE_START_HIDDEN, 1);
  Forget();
  EvaluateAt(15);
  EXPECT_EQ(Writes(), Concat({W("Cube", off), W("Cube", shown), W("Old", HOST_SHOW_DEFAULT), W("Lamp", shown),
                              W("Bulb", off)}));

  Forget();
  EvaluateAt(20);
  EXPECT_EQ(Writes(), Concat({W("Cube", off), W("Lamp", off), W("Bulb", shown)}));

  // Bulb leaves the opposite objects.
  ListOpposites({});
  Forget();
  EvaluateAt(20);
  EXPECT_EQ(WritesTo("Cube"), W("Cube", off));
  EXPECT_EQ(WritesTo("Lamp"), W("Lamp", off));
  EXPECT_EQ(WritesTo("Bulb"), W("Bulb", HOST_SHOW_DEFAULT));

  for (const char* name : {"Cube", "Lamp", "Old", "Bulb"}) {
    for (int32_t parameter : {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}) {
      if (IsSwitched(parameter)) continue;
      EXPECT_EQ(Mode(Named(name), parameter), HOST_SHOW_DEFAULT) << name << " " << parameter << " unwritten";
    }
  }
}

// A first bake with both parameters switched leaves old tracks on every
// object; the second, with the rows' values, replaces only the switched ones
// and keys shown with the shown value. An empty list then removes only those.
TEST_P(SwitchedVisibilityTest, TheBakeBuildsReplacesAndRemovesOnlyTheSwitchedTracks) {
  StartWithObjects({"Lamp", "Bulb"});
  ASSERT_EQ(rate, 25);
  ListObjects({"Lamp"});
  ListOpposites({"Bulb"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  AddFrame(10);
  EvaluateAt(0);
  Bake();
  const std::string old_keys = Keys({{"0/1", 0}, {"2/5", 1}});
  const std::string old_inverted = Keys({{"0/1", 1}, {"2/5", 0}});
  ASSERT_EQ(TracksOf("Cube"), (std::vector<std::string>{"901:" + old_keys, "902:" + old_keys}));
  ASSERT_EQ(TracksOf("Lamp"), TracksOf("Cube"));
  ASSERT_EQ(TracksOf("Bulb"), (std::vector<std::string>{"901:" + old_inverted, "902:" + old_inverted}));

  AddFrame(25);
  ChooseTheRows();
  EvaluateAt(0);
  Forget();
  Bake();
  const int32_t shown = Shown();
  const std::string keys = Keys({{"0/1", shown}, {"2/5", 1}, {"1/1", shown}});
  const std::string inverted = Keys({{"0/1", 1}, {"2/5", shown}, {"1/1", 1}});
  EXPECT_EQ(TracksOf("Cube"), Tracks(keys, old_keys));
  EXPECT_EQ(TracksOf("Lamp"), Tracks(keys, old_keys));
  EXPECT_EQ(TracksOf("Bulb"), Tracks(inverted, old_inverted));
  std::vector<std::string> changes;
  for (const char* name : {"Cube", "Lamp", "Bulb"}) {
    for (int32_t parameter : Switched()) {
      changes.push_back(std::string(name) + " removed " + std::to_string(parameter));
      changes.push_back(std::string(name) + " inserted " + std::to_string(parameter));
    }
  }
  EXPECT_EQ(TrackChanges(), changes);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ConvertToKeyframes."});

  ASSERT_EQ(host().PressButton(tag, KESTROVE_REMOVE_ALL), 1);
  Forget();
  Bake();
  EXPECT_EQ(TracksOf("Cube"), Tracks("", old_keys));
  EXPECT_EQ(TracksOf("Lamp"), Tracks("", old_keys));
  EXPECT_EQ(TracksOf("Bulb"), Tracks("", old_inverted));
  changes.clear();
  for (const char* name : {"Cube", "Lamp", "Bulb"}) {
    for (int32_t parameter : Switched())
      changes.push_back(std::string(name) + " removed " + std::to_string(parameter));
  }
  EXPECT_EQ(TrackChanges(), changes);
}

// The hand-over: bake with the objects, delete the tag, play. The track of the
// parameter not switched, left from an earlier bake, plays on as before.
TEST_P(SwitchedVisibilityTest, AfterTheBakeAndTheTagsDeletionEveryObjectPlaysAsWithTheTag) {
  StartWithObjects({"Lamp", "Bulb"});
  ListObjects({"Lamp"});
  ListOpposites({"Bulb"});
  Set(KESTROVE_BAKE_OBJECTS, 1);
  AddFrame(10);
  Bake();
  for (int32_t frame : {25, 3, -4}) AddFrame(frame);
  Set(KESTROVE_START_HIDDEN, 1);
  ChooseTheRows();
  const std::vector<std::string> with_tag = Play(-10, 35);
  Bake();
  host().DeleteNode(tag);
  tag = nullptr;
  EXPECT_EQ(Play(-10, 35), with_tag);
}

// A render shows the render visibility: the tag's switching where it switches
// that parameter, the host's default where it does not.
TEST_P(SwitchedVisibilityTest, ARenderShowsTheSwitchingOnlyWhereTheRenderVisibilityIsSwitched) {
  StartWithObjects({"Lamp", "Bulb"});
  ListObjects({"Lamp"});
  ListOpposites({"Bulb"});
  AddFrame(10);
  ChooseTheRows();
  const bool render_switched = IsSwitched(HOST_OBJECT_SHOW_IN_RENDER);
  for (int32_t chunk : {0, 3}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    const auto rendered = host().RenderFrames(document, 0, 15, nullptr, chunk);
    ASSERT_TRUE(rendered.has_value());
    ASSERT_EQ(rendered->size(), 3u);
    for (const hostsim::ObjectTimeline& object : *rendered) {
      const bool inverted = object.object == "Bulb";
      const std::vector<hostsim::FrameVisibility> frames = FramesOf(object);
      EXPECT_EQ(frames.size(), 16u) << object.object;
      for (const hostsim::FrameVisibility& frame : frames) {
        const bool hidden = (frame.frame >= 10) != inverted;
        const int32_t expected = !render_switched ? HOST_SHOW_DEFAULT : hidden ? HOST_SHOW_OFF : Shown();
        EXPECT_EQ(frame.render, expected) << object.object << " at frame " << frame.frame;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SwitchAndShownAs, SwitchedVisibilityTest,
                         testing::Combine(testing::ValuesIn(kSwitchRows), testing::ValuesIn(kShownRows)),
                         [](const testing::TestParamInfo<std::tuple<SwitchRow, ShownRow>>& info) {
                           return std::string(std::get<0>(info.param).name) + "Shown" +
                                  std::get<1>(info.param).name;
                         });

using ShortcutTest = VisibilitySceneTest;

// At an unlisted frame evaluated again the tag's object is not written; a new
// Switch or Shown as writes it at once.
TEST_F(ShortcutTest, AChangeOfSwitchOrShownAsEndsTheSameFrameShortcut) {
  StartWithObjects({});
  AddFrame(10);
  EvaluateAt(5);
  Forget();
  EvaluateAt(5);
  ASSERT_TRUE(Writes().empty()) << "5 is the frame last found unlisted";
  struct Step {
    int32_t id;
    int32_t value;
    std::vector<std::string> writes;
  };
  const Step steps[] = {
      {KESTROVE_SHOWN_AS, 1, WritesOf("Cube", HOST_SHOW_DEFAULT)},
      {KESTROVE_SWITCH, 2, {"Cube 902 = 2"}},
      {KESTROVE_SHOWN_AS, 0, {"Cube 902 = 0"}},
      {KESTROVE_SWITCH, 1, {"Cube 901 = 0"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.id) + " = " + std::to_string(step.value));
    Set(step.id, step.value);
    Forget();
    EvaluateAt(5);
    EXPECT_EQ(Writes(), step.writes);
    Forget();
    EvaluateAt(5);
    EXPECT_TRUE(Writes().empty()) << testing::PrintToString(Writes());
  }
}

}  // namespace
}  // namespace kestrove_test

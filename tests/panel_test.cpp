// The drop-down of listed frames in the tag's attribute panel, and the
// selection reset a removal leaves pending, through the stand-in host.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fault_point_printer.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;
using Entries = std::vector<std::pair<int32_t, std::string>>;

class PanelTest : public PluginHostTest {
 protected:
  // The drop-down's entries in key order, or a failure when the panel does not show it.
  static Entries FrameEntries(const hostsim::Panel& panel) {
    for (const hostsim::PanelParameter& parameter : panel.parameters) {
      if (parameter.id != KESTROVE_FRAME_LIST) continue;
      Entries entries;
      for (const hostsim::CycleEntry& entry : parameter.entries) entries.emplace_back(entry.key, entry.label);
      return entries;
    }
    ADD_FAILURE() << "the panel shows no frame list";
    return {};
  }
  // The start state as the evaluation takes it over. A tag that starts shown
  // is not evaluated, so the panel is the first to read its list.
  void StartHidden(int32_t start_hidden) {
    if (start_hidden == 0) return;
    host().SetTagParameter(tag, KESTROVE_START_HIDDEN, start_hidden);
    EvaluateAt(0);
  }
  int32_t Selection() { return host().IntParameter(tag, KESTROVE_FRAME_LIST).value_or(-1); }
  // Three frames with the second selected and removed: a reset is pending.
  void RemoveSecondOfThree() {
    for (int32_t frame : {10, 20, 30}) AddFrame(frame);
    RemoveSelected(1);
    ASSERT_EQ(Selection(), 1);
  }
  // Once a reset is done, the next build leaves a selection as it is.
  void ExpectNoResetPending() {
    host().SetTagParameter(tag, KESTROVE_FRAME_LIST, 1);
    host().BuildPanel(tag);
    EXPECT_EQ(Selection(), 1) << "a reset happens once per removal";
  }
};

std::string On(int64_t frame) {
  return "Frame On - " + hostsim::IntegerText(frame);
}

std::string Off(int64_t frame) {
  return "Frame Off - " + hostsim::IntegerText(frame);
}

struct EntriesCase {
  const char* name;
  std::vector<int32_t> added;  // in the order the buttons add them
  int32_t start_hidden;
  Entries entries;
  std::vector<int64_t> saved_after;
};

void PrintTo(const EntriesCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class FrameEntriesTest : public PanelTest, public testing::WithParamInterface<EntriesCase> {};

TEST_P(FrameEntriesTest, OneEntryPerListedFrameByTheSwitchRule) {
  const EntriesCase& c = GetParam();
  StartScene();
  for (int32_t frame : c.added) AddFrame(frame);
  StartHidden(c.start_hidden);
  const hostsim::Panel panel = host().BuildPanel(tag);
  EXPECT_EQ(panel.hook_answer, 1);
  EXPECT_EQ(panel.flags, HOST_DESCRIPTION_LOADED);
  EXPECT_EQ(FrameEntries(panel), c.entries);
  EXPECT_EQ(SavedFrames(tag), c.saved_after);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FrameEntriesTest,
    testing::Values(
        EntriesCase{"EmptyStartShown", {}, 0, {{0, "      "}}, {}},
        EntriesCase{"EmptyStartHidden", {}, 1, {{0, "      "}}, {}},
        EntriesCase{"StartShown", {10, 25, 40}, 0, {{0, Off(10)}, {1, On(25)}, {2, Off(40)}}, {10, 25, 40}},
        EntriesCase{"StartHidden", {10, 25, 40}, 1, {{0, On(10)}, {1, Off(25)}, {2, On(40)}}, {10, 25, 40}},
        EntriesCase{"AddedOutOfOrder", {30, 10}, 0, {{0, Off(10)}, {1, On(30)}}, {10, 30}},
        EntriesCase{"NegativeFrames",
                    {7, -5, 0, -1000000},
                    1,
                    {{0, On(-1000000)}, {1, Off(-5)}, {2, On(0)}, {3, Off(7)}},
                    {-1000000, -5, 0, 7}}),
    [](const testing::TestParamInfo<EntriesCase>& info) { return std::string(info.param.name); });

TEST_F(PanelTest, NegativeFrameTextFollowsThePrefixDirectly) {
  StartScene();
  AddFrame(-5);
  EXPECT_EQ(FrameEntries(host().BuildPanel(tag)), (Entries{{0, "Frame Off - -5"}}));
}

// A frame added after a removal still lands in order: the drop-down and the
// switching both see 5 first.
TEST_F(PanelTest, AFrameAddedAfterARemovalTakesItsPlaceInOrder) {
  StartScene();
  for (int32_t frame : {10, 20, 30}) AddFrame(frame);
  host().BuildPanel(tag);
  RemoveSelected(0);
  AddFrame(5);
  EXPECT_EQ(FrameEntries(host().BuildPanel(tag)), (Entries{{0, Off(5)}, {1, On(20)}, {2, Off(30)}}));
  EvaluateAt(6);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// A request for the drop-down itself builds its entries, whatever data type
// or creator the host puts in the id.
TEST_F(PanelTest, SingleRequestForTheFrameListBuildsItsEntries) {
  StartScene();
  AddFrame(10);
  struct Request {
    int32_t data_type;
    int32_t creator;
  };
  for (Request request : {Request{0, 0}, Request{HOST_DATA_TYPE_INT32, 0}, Request{0, KESTROVE_PLUGIN_ID},
                          Request{HOST_DATA_TYPE_INT32, KESTROVE_PLUGIN_ID}}) {
    const hostsim::Panel panel =
        host().BuildPanel(tag, KESTROVE_FRAME_LIST, request.data_type, request.creator);
    EXPECT_EQ(FrameEntries(panel), (Entries{{0, Off(10)}}))
        << "data type " << request.data_type << ", creator " << request.creator;
    EXPECT_EQ(panel.flags, HOST_DESCRIPTION_LOADED);
  }
}

// ---- the selection reset a removal leaves pending --------------------------------

class SelectionResetTest : public PanelTest, public testing::WithParamInterface<std::optional<int32_t>> {};

TEST_P(SelectionResetTest, NextBuildSelectsTheFirstEntry) {
  StartScene();
  RemoveSecondOfThree();
  const hostsim::Panel panel = host().BuildPanel(tag, GetParam());
  EXPECT_EQ(panel.hook_answer, 1);
  EXPECT_EQ(Selection(), 0);

  host().SetTagParameter(tag, KESTROVE_FRAME_LIST, 1);
  host().BuildPanel(tag, GetParam());
  EXPECT_EQ(Selection(), 1) << "a reset happens once per removal";
}

INSTANTIATE_TEST_SUITE_P(Requests, SelectionResetTest,
                         testing::Values(std::nullopt, KESTROVE_FRAME_LIST, KESTROVE_START_HIDDEN),
                         [](const testing::TestParamInfo<std::optional<int32_t>>& info) {
                           return info.param ? "Parameter" + std::to_string(*info.param)
                                             : std::string("Whole");
                         });

TEST_F(PanelTest, FailedLoadKeepsTheResetPending) {
  StartScene();
  RemoveSecondOfThree();
  host().faults().Arm(FaultPoint::kDescriptionLoad, 1);
  const hostsim::Panel failed = host().BuildPanel(tag);
  EXPECT_EQ(failed.hook_answer, 0);
  EXPECT_EQ(failed.flags, 0);
  EXPECT_EQ(Selection(), 1);

  const hostsim::Panel next = host().BuildPanel(tag);
  EXPECT_EQ(next.hook_answer, 1);
  EXPECT_EQ(Selection(), 0) << "the reset stayed pending";
  ExpectNoResetPending();
}

// Without a place for the entries the panel still loads, and a pending reset still happens.
class MissingEntriesTest : public PanelTest, public testing::WithParamInterface<FaultPoint> {};

TEST_P(MissingEntriesTest, NoEntriesButTheBuildSucceeds) {
  StartScene();
  RemoveSecondOfThree();
  host().faults().Arm(GetParam(), 1, true);
  const hostsim::Panel panel = host().BuildPanel(tag);
  EXPECT_GE(host().faults().Failures(GetParam()), 1);
  EXPECT_EQ(panel.hook_answer, 1);
  EXPECT_EQ(panel.flags, HOST_DESCRIPTION_LOADED);
  EXPECT_TRUE(FrameEntries(panel).empty());
  EXPECT_EQ(Selection(), 0);
  ExpectNoResetPending();
}

INSTANTIATE_TEST_SUITE_P(Containers, MissingEntriesTest,
                         testing::Values(FaultPoint::kDescriptionSettings, FaultPoint::kDescriptionEntries),
                         [](const testing::TestParamInfo<FaultPoint>& info) {
                           return std::string(hostsim::FaultPointName(info.param));
                         });

// ---- labels and the start state ------------------------------------------------

TEST_F(PanelTest, StartStateShowsInTheLabelsOnlyAfterAnEvaluation) {
  StartScene();
  for (int32_t frame : {10, 25}) AddFrame(frame);
  const Entries shown_first = {{0, Off(10)}, {1, On(25)}};
  EXPECT_EQ(FrameEntries(host().BuildPanel(tag)), shown_first);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
  EXPECT_EQ(FrameEntries(host().BuildPanel(tag)), shown_first);
  host().effects().Clear();
  EvaluateAt(3);
  EXPECT_EQ(DirtyMarks(), 1u);
  EXPECT_EQ(FrameEntries(host().BuildPanel(tag)), (Entries{{0, On(10)}, {1, Off(25)}}));
}

// ---- the Visibility group ------------------------------------------------------

// The group as the panel shows it, with the tag's values; Switch and Shown as
// change no label of the frame drop-down.
TEST_F(PanelTest, TheVisibilityGroupShowsSwitchShownAsDelayAndOppositeObjects) {
  StartScene();
  HostNode* lamp = host().CreateObject(document, "Lamp");
  HostNode* bulb = host().CreateObject(document, "Bulb");
  host().SetIncludeList(tag, {lamp}, KESTROVE_OBJECTS);
  host().SetIncludeList(tag, {bulb, lamp}, KESTROVE_OPPOSITE);
  for (int32_t frame : {10, 25}) AddFrame(frame);
  host().SetTagParameter(tag, KESTROVE_SWITCH, 2);
  host().SetTagParameter(tag, KESTROVE_SHOWN_AS, 1);
  host().SetTagParameter(tag, KESTROVE_DELAY, -3);
  host().SetTagParameter(tag, KESTROVE_ORDER, 2);
  EvaluateAt(0);
  const hostsim::Panel panel = host().BuildPanel(tag);
  std::vector<std::string> group;
  std::map<int32_t, Entries> cycles;
  for (const hostsim::PanelParameter& parameter : panel.parameters) {
    if (parameter.group_id != KESTROVE_GROUP_VISIBILITY) continue;
    std::string line = parameter.label + " = ";
    if (parameter.kind == hostsim::ParameterKind::kIncludeList) {
      for (const std::string& name : parameter.included_objects) line += name + " ";
    } else {
      line += hostsim::DatumText(parameter.value);
    }
    group.push_back(line);
    for (const hostsim::CycleEntry& entry : parameter.entries)
      cycles[parameter.id].emplace_back(entry.key, entry.label);
  }
  EXPECT_EQ(group, (std::vector<std::string>{"Start hidden = 0", "Switch = 2", "Shown as = 1",
                                             "Objects = Lamp ", "Delay per object = -3", "Order = 2",
                                             "Opposite objects = Bulb Lamp "}));
  EXPECT_EQ(cycles[KESTROVE_SWITCH],
            (Entries{{0, "Editor and render"}, {1, "Editor only"}, {2, "Render only"}}));
  EXPECT_EQ(cycles[KESTROVE_SHOWN_AS], (Entries{{0, "On"}, {1, "Default"}}));
  EXPECT_EQ(cycles[KESTROVE_ORDER], (Entries{{0, "List order"}, {1, "Reverse"}, {2, "Random"}}));
  EXPECT_EQ(FrameEntries(panel), (Entries{{0, Off(10)}, {1, On(25)}}));
}

// The pattern group of a new tag: the drop-down before From, Seed and
// Shortest gap after Every, at their defaults.
TEST_F(PanelTest, ThePatternGroupShowsTheKindBeforeFromAndSeedAndShortestGapAfterEvery) {
  StartScene();
  const hostsim::Panel panel = host().BuildPanel(tag);
  std::vector<std::string> group;
  for (const hostsim::PanelParameter& parameter : panel.parameters) {
    if (parameter.group_id != KESTROVE_GROUP_PATTERN) continue;
    std::string line = parameter.label;
    if (parameter.kind != hostsim::ParameterKind::kButton)
      line += " = " + hostsim::DatumText(parameter.value);
    for (const hostsim::CycleEntry& entry : parameter.entries) line += " [" + entry.label + "]";
    group.push_back(line);
  }
  EXPECT_EQ(group, (std::vector<std::string>{"Pattern = 0 [Every] [Random]", "From = 0", "To = 100",
                                             "Every = 10", "Seed = 1", "Shortest gap = 1", "Add frames",
                                             "Shift by = 0", "Shift frames"}));
}

}  // namespace
}  // namespace kestrove_test

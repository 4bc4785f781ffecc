// The names a line may give: the name likely meant for a typo, the panel's
// labels beside the symbols and help listing both; and the list by frame that
// frames and state show, and remove-frame edits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/resources/description_resource.h"
#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

struct Distance {
  const char* from;
  const char* to;
  size_t edits;
};

TEST(CliNamesTest, DistanceCountsEditsIgnoringCase) {
  const Distance table[] = {
      {"play", "play", 0},
      {"PLAY", "play", 0},
      {"plya", "play", 1},  // a swap is one edit
      {"ply", "play", 1},
      {"plays", "play", 1},
      {"pXay", "play", 1},
      {"", "play", 4},
      {"abc", "", 3},
      {"Evry", "Every", 1},
      {"KESTROVE_ADD_FRAMES", "KESTROVE_ADD_FRAME", 1},
      {"KESTROVE_ADD_FRAMES", "KESTROVE_ADD_PATTERN", 6},
      {"ca", "abc", 3},  // a swapped pair is not edited again
  };
  for (const Distance& row : table)
    EXPECT_EQ(kestrove_cli::NameDistance(row.from, row.to), row.edits) << row.from << " -> " << row.to;
}

struct BoundedDistance {
  std::string from;
  std::string to;
  size_t most;
  size_t edits;
};

TEST(CliNamesTest, DistanceStopsPastItsLimitAndComparesLongNamesByTheirStart) {
  const std::string start(kestrove_cli::kComparedNameLength, 'a');
  const BoundedDistance table[] = {
      {"abcdef", "uvwxyz", 2, 3},          // past the limit: one more than it
      {"abcdef", "abcdef" + start, 3, 4},  // lengths too far apart to be near
      {"abcdef", "abXdeY", 2, 2},          // within it: the count itself
      {start + "x", start + "y", 64, 0},   // only the start is compared
      {std::string(100000, 'q'), std::string(100000, 'r'), 64, 64},
  };
  for (const BoundedDistance& row : table)
    EXPECT_EQ(kestrove_cli::NameDistance(row.from, row.to, row.most), row.edits)
        << row.from.substr(0, 10) << " -> " << row.to.substr(0, 10);
}

struct Closest {
  const char* typed;
  std::vector<std::string> candidates;
  std::vector<std::string> closest;
};

TEST(CliNamesTest, ClosestNamesAreTheNearestWithinAThirdOfTheName) {
  const Closest table[] = {
      {"plya", {"load", "play", "panel"}, {"play"}},
      {"KESTROVE_ADD_FRAMES", {"KESTROVE_ADD_PATTERN", "KESTROVE_ADD_FRAME"}, {"KESTROVE_ADD_FRAME"}},
      // Ties are all named, in the candidates' order, each once.
      {"Lamb", {"Lamp", "Lamb2", "Cube", "Lamp"}, {"Lamp", "Lamb2"}},
      // Too far: a third of the typed name, at least one edit.
      {"frobnicate", {"frame", "rate", "render"}, {}},
      {"KESTROVE_AD_FRAMESS", {"KESTROVE_ADD_FRAME"}, {"KESTROVE_ADD_FRAME"}},
      {"abcdef", {"aXcXeX"}, {}},
      {"abcdef", {"abXdYf"}, {"abXdYf"}},
      {"x", {"y", "xy"}, {"xy"}},  // no name whose every letter changed
      {"plya", {}, {}},
  };
  for (const Closest& row : table)
    EXPECT_EQ(kestrove_cli::ClosestNames(row.typed, row.candidates), row.closest) << row.typed;
}

struct ClosestOfSeveral {
  const char* typed;
  std::vector<std::vector<std::string>> candidates;
  std::vector<size_t> closest;
};

TEST(CliNamesTest, ClosestCandidatesWeighEveryNameOfEach) {
  const std::vector<std::vector<std::string>> buttons = {
      {"K_ADD_FRAME", "Add frame"}, {"K_ADD_PATTERN", "Add frames"}, {"K_SHIFT_FRAMES", "Shift frames"}};
  const ClosestOfSeveral table[] = {
      // A label spelt as a symbol is nearer than a symbol one letter off.
      {"K_ADD_FRAMES", buttons, {1, 0}},
      {"ADD_FRAMES", buttons, {1, 0}},
      {"add-frames", buttons, {1, 0}},
      // The family's prefix alone is no name of any.
      {"K_", buttons, {}},
      {"K_SHIFT_FRAME", buttons, {2}},
      // Ties keep their order; farther than two edits past the nearest is left out.
      {"Add framez", buttons, {0, 1}},
      {"abcdefghijkl", {{"abcdefghijkX"}, {"abcdefghXYZW"}, {"abcdefghijXY"}}, {0, 2}},
      // At most three.
      {"name", {{"nameA"}, {"nameB"}, {"nameC"}, {"nameD"}}, {0, 1, 2}},
      // No shared prefix: names compare as they are.
      {"Lamb", {{"Lamp"}, {"Cube"}}, {0}},
  };
  for (const ClosestOfSeveral& row : table)
    EXPECT_EQ(kestrove_cli::ClosestCandidates(row.typed, row.candidates), row.closest) << row.typed;
}

struct NamedLine {
  const char* name;
  std::string line;
  std::string effect;  // what the line shows beside it
};

void PrintTo(const NamedLine& named, std::ostream* os) {
  *os << named.name;
}

class LabelTest : public testing::TestWithParam<NamedLine> {};

TEST_P(LabelTest, SetAndPressTakeThePanelsLabel) {
  const HostRun run = RunHost("-", std::string(kStarted) + GetParam().line + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("> " + GetParam().line), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(GetParam().effect), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    CliNames, LabelTest,
    testing::Values(NamedLine{"Label", "set blink Every 4", "write blink 1023 = 4 (user)"},
                    NamedLine{"LabelInAnyCase", "set blink eVERY 4", "write blink 1023 = 4 (user)"},
                    NamedLine{"QuotedLabel", "set blink \"shift by\" 3", "write blink 1025 = 3 (user)"},
                    // The label's limits are its symbol's.
                    NamedLine{"LabelOfACycle", "set blink \"Shown as\" 1", "write blink 1030 = 1 (user)"},
                    NamedLine{"ButtonLabel", "press blink \"Add frames\"", "console: Added 11 frames"},
                    NamedLine{"ButtonLabelInAnyCase", "press blink \"ADD FRAME\"", "dirty blink flags 64"},
                    // A symbol is still a symbol, and a label does not shadow it.
                    NamedLine{"Symbol", "set blink KESTROVE_PATTERN_STEP 5", "write blink 1023 = 5 (user)"},
                    // Scripts written before a symbol was renamed still run.
                    NamedLine{"OldSymbol", "set blink KESTROVE_BAKE_FOLLOWERS 1",
                              "write blink 1028 = 1 (user)"}),
    [](const testing::TestParamInfo<NamedLine>& info) { return std::string(info.param.name); });

// set writes a number: what holds none is refused, named by its symbol
// however it was typed, with the action that edits it, and left as it was.
struct SetRefusal {
  const char* name;
  std::string parameter;  // as the line gives it
  std::string why;        // after "expected a parameter that holds a value for PARAMETER, but "
};

void PrintTo(const SetRefusal& refusal, std::ostream* os) {
  *os << refusal.name;
}

class SetRefusalTest : public testing::TestWithParam<SetRefusal> {};

TEST_P(SetRefusalTest, NamesTheActionThatFits) {
  const HostRun run = RunHost("-", std::string(kStarted) + "object Lamp\ninclude-set blink Lamp\nset blink " +
                                       GetParam().parameter + " 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "line 9: set: expected a parameter that holds a value for PARAMETER, but " +
                         GetParam().why + "\n");
  // Nothing was written into the tag.
  const size_t echo = run.out.find("> set blink");
  ASSERT_NE(echo, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("write blink", echo), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    CliNames, SetRefusalTest,
    testing::Values(
        SetRefusal{"IncludeList", "KESTROVE_OBJECTS", "KESTROVE_OBJECTS is an include list: use include-set"},
        SetRefusal{"IncludeListByLabel", "\"opposite OBJECTS\"",
                   "KESTROVE_OPPOSITE is an include list: use include-set"},
        SetRefusal{"IncludeListByNumber", "1020", "KESTROVE_OBJECTS is an include list: use include-set"},
        SetRefusal{"Button", "KESTROVE_ADD_FRAME", "KESTROVE_ADD_FRAME is a button: use press"},
        SetRefusal{"ButtonByLabel", "\"add frame\"", "KESTROVE_ADD_FRAME is a button: use press"},
        SetRefusal{"ButtonByNumber", "1014", "KESTROVE_CONVERT is a button: use press"},
        SetRefusal{"Group", "KESTROVE_GROUP_FRAMES",
                   "KESTROVE_GROUP_FRAMES is a group of the panel: it holds no value"},
        SetRefusal{"GroupByNumber", "2000",
                   "KESTROVE_GROUP_VISIBILITY is a group of the panel: it holds no value"},
        SetRefusal{"TheDescriptionItself", "KESTROVE_DESCRIPTION",
                   "KESTROVE_DESCRIPTION is the description's own id: it holds no value"}),
    [](const testing::TestParamInfo<SetRefusal>& info) { return std::string(info.param.name); });

TEST(CliNamesTest, LabelKeepsItsSymbolsLimits) {
  const HostRun run = RunHost("-", std::string(kStarted) + "set blink every 0\n");
  EXPECT_EQ(run.err,
            "line 7: set: expected a value from 1 to 1000000 for KESTROVE_PATTERN_STEP (its description's "
            "limits), got '0'\n");
}

// Whether help lists the parameter's row: " ID SYMBOL", one space or more,
// then its label in quotes.
bool ListsRow(const std::string& help, const hostsim::DescriptionParameter& parameter) {
  const std::string start = " " + std::to_string(parameter.id) + " " + parameter.symbol + " ";
  const std::string label = "\"" + parameter.label + "\"";
  for (size_t at = help.find(start); at != std::string::npos; at = help.find(start, at + 1)) {
    const size_t label_at = help.find_first_not_of(' ', at + start.size());
    if (label_at != std::string::npos && help.compare(label_at, label.size(), label) == 0) return true;
  }
  return false;
}

// help set lists every parameter that holds a value, help press every
// button, each with its label, before a launch as after it.
TEST(CliNamesTest, HelpListsEverySymbolWithItsLabel) {
  const hostsim::DescriptionParseResult description =
      hostsim::ParseDescriptionResource(fs::path(KESTROVE_PLUGIN_PATH).parent_path() / "res", "kestrove");
  ASSERT_TRUE(description.ok) << description.error;
  for (const char* before : {"", "launch\n"}) {
    const HostRun set = RunHost("-", std::string(before) + "help set\n");
    const HostRun press = RunHost("-", std::string(before) + "help press\n");
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(press.status, 0) << press.err;
    for (const hostsim::DescriptionParameter& parameter : description.resource.parameters) {
      const bool button = parameter.kind == hostsim::ParameterKind::kButton;
      const bool list = parameter.kind == hostsim::ParameterKind::kIncludeList;
      EXPECT_EQ(ListsRow(set.out, parameter), !button && !list) << parameter.symbol << " in " << set.out;
      EXPECT_EQ(ListsRow(press.out, parameter), button) << parameter.symbol << " in " << press.out;
    }
  }
}

TEST(CliNamesTest, HelpSaysWhyItCannotListTheNames) {
  const fs::path folder = fs::temp_directory_path() / ("kestrove-cli-nores-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(KESTROVE_PLUGIN_PATH, folder / "Kestrove.so", fs::copy_options::overwrite_existing);
  const HostRun run = RunHost("-", "load \"" + (folder / "Kestrove.so").string() + "\"\nhelp press\n");
  fs::remove_all(folder);
  EXPECT_NE(run.out.find("      Its names are the description's: the description could not be read: "),
            std::string::npos)
      << run.out;
}

constexpr const char* kPatternOf3 = "set blink To 20\npress blink \"Add frames\"\n";

struct FramesCase {
  const char* name;
  std::string script;
  std::string frames;  // frames TAG's lines after its echo
  std::string json;    // the frames of frame_list and tag_state
};

void PrintTo(const FramesCase& frames, std::ostream* os) {
  *os << frames.name;
}

class FramesTest : public testing::TestWithParam<FramesCase> {};

TEST_P(FramesTest, FramesAndStateShowTheListWithItsModes) {
  const std::string script = std::string(kStarted) + GetParam().script;
  const HostRun text = RunHost("-", script + "frames blink\nstate blink\n");
  ASSERT_EQ(text.status, 0) << text.err;
  // After the echo's line, which may show the drop-down's selection going back to its first entry.
  const size_t frames = text.out.find('\n', text.out.find("> frames blink")) + 1;
  const size_t state = text.out.find("> state blink");
  ASSERT_LT(frames, state) << text.out;
  ASSERT_NE(state, std::string::npos) << text.out;
  EXPECT_EQ(text.out.substr(frames, state - frames), GetParam().frames);
  const HostRun json = RunHost("--json -", script + "frames blink\nstate blink\n");
  ASSERT_EQ(json.status, 0) << json.err;
  int seen = 0;
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "frame_list" && record["kind"] != "tag_state") continue;
    ++seen;
    EXPECT_EQ(record["frames"], nlohmann::json::parse(GetParam().json)) << record;
  }
  EXPECT_EQ(seen, 2);
}

INSTANTIATE_TEST_SUITE_P(
    CliFrames, FramesTest,
    testing::Values(
        FramesCase{"Empty", "", "  blink lists no frame\n", "[]"},
        FramesCase{
            "Pattern", kPatternOf3,
            "  blink lists 3 frames, each with the mode it switches to\n    0 off\n    10 on\n    20 off\n",
            R"([{"position":0,"frame":0,"mode":"off"},{"position":1,"frame":10,"mode":"on"},)"
            R"({"position":2,"frame":20,"mode":"off"}])"},
        // The modes follow the start state (as the tag last evaluated it); the
        // order is the frames', not the presses'.
        FramesCase{"StartHiddenAndOutOfOrder",
                   "set blink \"Start hidden\" 1\nevaluate\nset blink Frame -5\npress blink \"Add frame\"\n"
                   "set blink Frame -20\npress blink \"Add frame\"\n",
                   "  blink lists 2 frames, each with the mode it switches to\n    -20 on\n    -5 off\n",
                   R"([{"position":0,"frame":-20,"mode":"on"},{"position":1,"frame":-5,"mode":"off"}])"},
        // remove-frame takes out the frame given, wherever the selection was.
        FramesCase{"RemoveFrame", std::string(kPatternOf3) + "set blink Frames 2\nremove-frame blink 10\n",
                   "  blink lists 2 frames, each with the mode it switches to\n    0 off\n    20 on\n",
                   R"([{"position":0,"frame":0,"mode":"off"},{"position":1,"frame":20,"mode":"on"}])"},
        FramesCase{"RemoveTheLastFrame",
                   "set blink Frame 7\npress blink \"Add frame\"\nremove-frame blink 7\n",
                   "  blink lists no frame\n", "[]"}),
    [](const testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });

TEST(CliFramesTest, RemoveFramePicksTheEntryAsAUserDoes) {
  const HostRun run = RunHost("-", std::string(kStarted) + kPatternOf3 + "remove-frame blink 20\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The selection goes to the frame's position, then the button is pressed.
  const std::string echo = "> remove-frame blink 20";
  const std::string column(38, ' ');
  EXPECT_NE(run.out.find(echo + column.substr(echo.size()) + "write blink 1013 = 2 (user)\n" + column +
                         "dirty blink flags 64\n"),
            std::string::npos)
      << run.out;
}

TEST(CliFramesTest, StateWrapsALongListWithinTheWidth) {
  const HostRun run = RunHost("-", std::string(kStarted) +
                                       "set blink To 1000\nset blink Every 1\n"
                                       "press blink \"Add frames\"\nstate blink\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out.substr(run.out.find("> state blink")));
  std::string line;
  std::string frames;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), kestrove_cli::TextOutput::kFileColumns) << line;
    if (line.starts_with("    frames ") || line.starts_with("           ")) frames += line.substr(11) + " ";
  }
  std::string expected;
  for (int frame = 0; frame <= 1000; ++frame)
    expected += std::to_string(frame) + (frame % 2 == 0 ? " off" : " on") + (frame < 1000 ? ", " : " ");
  EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace kestrove_test

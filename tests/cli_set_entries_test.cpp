// set of a drop-down as its panel shows it: an entry by its label, any
// number written, and a number that is no entry written with the line that
// says how the tag reads it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_program.h"

namespace kestrove_test {
namespace {

// Each case is one set line run in a fresh host program, with the exit status, console text and
// error text it must give. The table at the end feeds the cases to the single test body, which
// cuts the line's own effects out of the whole run's output and compares them piece by piece.
// Accepted values expect status 0 and silent standard error; refused ones expect status 1, no
// effects and the full message.
struct EntryCase {
  const char* name;
  std::string line;
  int status;
  std::vector<std::string> shown;  // beside the line's echo and under it
  std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EntryCase.
void PrintTo(const EntryCase& entry, std::ostream* os) {
  *os << entry.name;
}

class SetEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(SetEntryTest, WritesTheEntryOrSaysWhy) {
  const EntryCase& c = GetParam();
  const HostRun run = RunHost("-", std::string(kStarted) + c.line + "\n");
  EXPECT_EQ(run.status, c.status) << run.err;
  std::vector<std::string> shown;
  // The echo has to be in the output: if find returns npos, substr throws and the case fails
  // there.
  std::istringstream lines(run.out.substr(run.out.find("> " + c.line)));
  std::string line;
  std::getline(lines, line);
  const auto add_shown = [&](std::string text) {
    // Effects are padded into a column, so leading spaces are dropped. Text that is empty or all
    // spaces adds nothing, which lets a refused line match an empty list.
    const size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos) shown.push_back(text.substr(start));
  };
  // The 2 is for the "> " before the echo: "> set blink Switch 1" takes 20 characters, and what
  // follows is the first effect. Further effects are the indented lines below, up to the first
  // line that starts without a space.
  add_shown(line.substr(std::min(line.size(), 2 + c.line.size())));
  while (std::getline(lines, line) && line.starts_with(" ")) add_shown(line);
  EXPECT_EQ(shown, c.shown) << run.out;
  EXPECT_EQ(run.err, c.err);
}

const std::string kSwitchEntries = "(0 Editor and render, 1 Editor only, 2 Render only)";

// Numbers outside the entries are still written unchanged: 7 and -1 are stored as given, and the
// extra line names entry 0 as the tag's reading.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetEntryTest,
    testing::Values(
        EntryCase{"ByLabel", "set blink Switch \"Render only\"", 0, {"write blink 1029 = 2 (user)"}, ""},
        EntryCase{"ByLabelInAnyCase",
                  "set blink KESTROVE_SHOWN_AS default",
                  0,
                  {"write blink 1030 = 1 (user)"},
                  ""},
        EntryCase{"ByNumber", "set blink Switch 1", 0, {"write blink 1029 = 1 (user)"}, ""},
        EntryCase{"ANumberThatIsNoEntry",
                  "set blink KESTROVE_SWITCH 7",
                  0,
                  {"write blink 1029 = 7 (user)", "7 is not an entry of Switch " + kSwitchEntries +
                                                      "; the tag reads it as Editor and render"},
                  ""},
        EntryCase{"ANegativeNumber",
                  "set blink \"Shown as\" -1",
                  0,
                  {"write blink 1030 = -1 (user)",
                   "-1 is not an entry of Shown as (0 On, 1 Default); the tag reads it as On"},
                  ""},
        EntryCase{"AMistypedLabel",
                  "set blink Switch \"Render onyl\"",
                  1,
                  {},
                  "line 7: set: expected an entry of Switch for VALUE, by its label or number " +
                      kSwitchEntries + ", got 'Render onyl'; did you mean \"Render only\"?\n"},
        EntryCase{"ALabelOfNoEntry",
                  "set blink Switch Sometimes",
                  1,
                  {},
                  "line 7: set: expected an entry of Switch for VALUE, by its label or number " +
                      kSwitchEntries + ", got 'Sometimes'\n"},
        // The list of frames has no fixed entries: the tag writes them.
        EntryCase{"ADropDownTheTagFills",
                  "set blink KESTROVE_FRAME_LIST Ten",
                  1,
                  {},
                  "line 7: set: expected a whole number for VALUE, got 'Ten'\n"},
        // An include list is edited by its own action.
        EntryCase{
            "AnIncludeListByItsLabel",
            "set blink Objects Lamp",
            1,
            {},
            "line 7: set: expected a parameter that holds a value for PARAMETER, but KESTROVE_OBJECTS is an "
            "include list: use include-set\n"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test

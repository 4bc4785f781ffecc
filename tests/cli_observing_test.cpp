// Looking at a tag changes nothing: after a removal the tag resets its
// selection at its next panel build, and state and frames, which read the
// drop-down, must neither make that write nor use it up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

struct Look {
  const char* name;
  std::string looks;  // the observing lines
  std::string next;   // an action that opens the panel on the tag
};

void PrintTo(const Look& look, std::ostream* os) {
  *os << look.name;
}

class ObservingTest : public testing::TestWithParam<Look> {};

// The records that follow each action line reading text, up to the next action.
std::vector<nlohmann::json> EffectsOf(const std::vector<nlohmann::json>& records, const std::string& text) {
  std::vector<nlohmann::json> effects;
  bool inside = false;
  for (const nlohmann::json& record : records) {
    if (record["kind"] == "action") {
      inside = record["text"] == text;
      continue;
    }
    if (inside) effects.push_back(record);
  }
  return effects;
}

bool IsSelectionReset(const nlohmann::json& record) {
  return record["kind"] == "parameter_write" && record["id"] == 1013 && record["route"] == "container" &&
         record["value"] == 0;
}

TEST_P(ObservingTest, LeavesTheDocumentAsItWasAndTheResetPending) {
  const Look& look = GetParam();
  const fs::path folder = fs::temp_directory_path() / ("kestrove-observing-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // 10 is picked in the drop-down (position 1) and removed: the reset is pending.
  const std::string script = std::string(kStarted) +
                             "rate 25\n"
                             "set blink KESTROVE_FRAME 5\npress blink KESTROVE_ADD_FRAME\n"
                             "set blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\n"
                             "set blink KESTROVE_FRAME 15\npress blink KESTROVE_ADD_FRAME\n"
                             "remove-frame blink 10\n"
                             "save " +
                             ScriptQuote(folder / "before.ksdf") + "\n" + look.looks + "save " +
                             ScriptQuote(folder / "after.ksdf") + "\n" + look.next + "\n";
  const HostRun run = RunHost("--json -", script);
  const std::string before = ReadFile(folder / "before.ksdf");
  const std::string after = ReadFile(folder / "after.ksdf");
  fs::remove_all(folder);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> records = JsonRecords(run.out);

  for (const char* action : {"state blink", "frames blink"}) {
    for (const nlohmann::json& effect : EffectsOf(records, action))
      EXPECT_NE(effect["kind"], "parameter_write") << action << " wrote: " << effect;
  }
  // What they show is the list after the removal.
  for (const nlohmann::json& record : records) {
    if (record["kind"] != "tag_state" && record["kind"] != "frame_list") continue;
    std::vector<int> frames;
    for (const nlohmann::json& frame : record["frames"]) frames.push_back(frame["frame"]);
    EXPECT_EQ(frames, (std::vector<int>{5, 15})) << record;
  }
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == after) << "the saved document changed while it was only looked at";

  const std::vector<nlohmann::json> next = EffectsOf(records, look.next);
  ASSERT_FALSE(next.empty()) << look.next << " left no record";
  EXPECT_TRUE(IsSelectionReset(next.front()))
      << "the next build on the tag resets the selection first, got " << next.front();
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ObservingTest,
    testing::Values(Look{"StateThenPanel", "state blink\n", "panel blink KESTROVE_FRAME_LIST"},
                    Look{"FramesThenPanel", "frames blink\n", "panel blink"},
                    Look{"BothTwiceThenRemoval", "state blink\nframes blink\nstate blink\nframes blink\n",
                         "remove-frame blink 15"}),
    [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test

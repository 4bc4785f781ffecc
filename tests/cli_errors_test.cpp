// Errors and output as a newcomer meets them: the command line's usage
// errors, help, tag actions before the launch, a file that cannot be read,
// and the labels the output gives modes, keys, init writes and render slices.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

TEST(CliTest, HelpListsEveryActionWithAnExample) {
  const HostRun run = RunHost("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: kestrove-host", 0), 0u);
  // A usage too wide for the column has its example on the line below.
  for (const char* usage :
       {"load [PATH] ", "fault POINT NTH|off [and-later] ", "tag NAME OBJECT ",
        "include-set [--list SYMBOL] TAG [OBJECT...]\n", "play FIRST LAST ", "panel TAG [PARAMETER] "}) {
    EXPECT_NE(run.out.find(std::string("\n  ") + usage), std::string::npos) << usage;
  }
  EXPECT_NE(run.out.find("example: set blink KESTROVE_FRAME 10\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n      example: include-set --list KESTROVE_OPPOSITE blink Lamp Fan\n"),
            std::string::npos);
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CliTest, BadCommandLineIsAUsageError) {
  EXPECT_EQ(RunHost("--colour").status, 2);
  EXPECT_EQ(RunHost("a.kscript b.kscript").status, 2);
  EXPECT_EQ(RunHost("/nonexistent/script.kscript").status, 2);
  EXPECT_EQ(RunHost("--svg").status, 2);
  EXPECT_EQ(RunHost("--svg /nonexistent/folder/timeline.svg -", "quit\n").status, 2);
}

// A path on the command line comes back escaped in the usage error.
TEST(CliTest, UsageErrorEscapesThePathItNames) {
  const HostRun run = RunHost("'/nonexistent/\x1b]0;owned\x07.kscript'");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "kestrove-host: cannot read the script '/nonexistent/\\x1b]0;owned\\x07.kscript': No such file or "
      "directory (see --help)\n");
}

// What the command line cannot run is a usage error (exit 2) that says why.
struct CommandLineCase {
  const char* name;
  std::function<std::string(const fs::path& folder)> arguments;  // given the run's folder
  int status;
  std::string out;  // what standard output starts with
  std::string err;  // what standard error holds
};

void PrintTo(const CommandLineCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersAsItSays) {
  const CommandLineCase& c = GetParam();
  const HostRun run = RunHost(c.arguments(RunFolder()), "quit\n");
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
  EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        // A folder opens and would read as an empty script: a clean run of nothing.
        CommandLineCase{"AFolderAsTheScript", [](const fs::path& folder) { return Quote(folder); }, 2, "",
                        "kestrove-host: the script '" + RunFolder().string() +
                            "' is a folder, not a file of actions (see --help)\n"},
        CommandLineCase{
            "AMissingScript", [](const fs::path&) { return std::string("nosuch.kscript"); }, 2, "",
            "kestrove-host: cannot read the script 'nosuch.kscript': No such file or directory (see "
            "--help)\n"},
        CommandLineCase{"ShortVersion", [](const fs::path&) { return std::string("-V"); }, 0,
                        "kestrove-host ", ""},
        CommandLineCase{"SvgWithAnEqualsSign",
                        [](const fs::path& folder) { return "--svg=" + Quote(folder / "t.svg") + " -"; }, 0,
                        "> quit\nend of run: clean", ""},
        CommandLineCase{"SvgWithAnEqualsSignAndNoFile",
                        [](const fs::path&) { return std::string("--svg= -"); }, 2, "",
                        "kestrove-host: --svg= needs the FILE to write the timelines to (see --help)\n"},
        // help from the shell answers as the line does, without a run around it.
        CommandLineCase{"HelpOfAnAction", [](const fs::path&) { return std::string("help set"); }, 0,
                        "  set TAG PARAMETER VALUE  example: set blink KESTROVE_FRAME 10\n", ""},
        CommandLineCase{"HelpOfEveryAction", [](const fs::path&) { return std::string("help"); }, 0,
                        "Actions:\n  load [PATH] ", ""},
        CommandLineCase{"HelpAsJson", [](const fs::path&) { return std::string("--json help bake"); }, 0,
                        "{\"kind\":\"help\",\"text\":\"  bake TAG ", ""},
        CommandLineCase{
            "HelpOfAMistypedAction", [](const fs::path&) { return std::string("help plya"); }, 2, "",
            "kestrove-host: help: expected an action for ACTION, got 'plya'; did you mean 'play'? "
            "(see --help)\n"},
        CommandLineCase{"HelpOfTwoActions", [](const fs::path&) { return std::string("help play set"); }, 2,
                        "",
                        "kestrove-host: help takes one ACTION at most, got 'play' and 'set' (see --help)\n"},
        // A script a user called help is theirs to run.
        CommandLineCase{"AScriptCalledHelp",
                        [](const fs::path& folder) {
                          fs::create_directories(folder);
                          std::ofstream(folder / "help") << "quit\n";
                          return std::string("help");
                        },
                        0, "> quit\nend of run: clean", ""}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// Standard input that holds no script, and standard streams that are closed
// or full (a shell's <&-, >&-, >/dev/full): an error that says so, exit 2,
// never a clean run of nothing or output lost without a word.
struct StreamCase {
  const char* name;
  std::string command;  // after the program: its arguments and redirections, run in the fixture's folder
  int status;
  std::string err;                    // what standard error holds (its file "err", when it has one)
  std::optional<std::string> absent;  // a file the script would save, when it must not run
};

void PrintTo(const StreamCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class StandardStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StandardStreamTest, EndsAsItSays) {
  const StreamCase& c = GetParam();
  const fs::path folder =
      fs::temp_directory_path() / ("kestrove-streams-" + std::to_string(getpid()) + "-" + c.name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "empty");
  std::ofstream(folder / "lamp.kscript") << "launch\n";
  std::ofstream(folder / "save.kscript") << "launch\ndocument Scene\nobject Lamp\nsave scene.ksdf\n";
  std::ofstream(folder / "bad.kscript") << "launch\nnosuch\n";
  const std::string command = "cd " + Quote(folder) + " && " + Quote(HostProgram()) + " " + c.command;
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << command;
  EXPECT_EQ(ReadFile(folder / "err"), c.err);
  if (c.absent) {
    EXPECT_FALSE(fs::exists(folder / *c.absent)) << "the script ran";
  }
  EXPECT_EQ(ReadFile(folder / "lamp.kscript"), "launch\n") << "the script as it was";
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StandardStreamTest,
    testing::Values(
        StreamCase{"EmptyStandardInput", "< empty > out 2> err", 2,
                   "kestrove-host: no script: standard input is empty (see --help)\n", std::nullopt},
        StreamCase{"StandardInputFromTheNullDevice", "< /dev/null > out 2> err", 2,
                   "kestrove-host: no script: standard input is empty (see --help)\n", std::nullopt},
        // The script's name taken for the picture's: the script stays.
        StreamCase{"SvgTakesTheScriptsName", "--svg lamp.kscript < empty > out 2> err", 2,
                   "kestrove-host: no script: standard input is empty (see --help)\n", std::nullopt},
        // A dash asks for standard input by name: an empty one is an empty script.
        StreamCase{"EmptyStandardInputByDash", "- < empty > out 2> err", 0, "", std::nullopt},
        StreamCase{"ClosedStandardInput", "<&- > out 2> err", 2,
                   "kestrove-host: no script: standard input is closed (see --help)\n", std::nullopt},
        StreamCase{"ClosedStandardInputByDash", "- <&- > out 2> err", 2,
                   "kestrove-host: no script: standard input is closed (see --help)\n", std::nullopt},
        StreamCase{"ClosedStandardInputBesideAScript", "lamp.kscript <&- > out 2> err", 0, "", std::nullopt},
        StreamCase{"ClosedStandardOutput", "save.kscript >&- 2> err", 2,
                   "kestrove host: cannot write standard output: Bad file descriptor\n", "scene.ksdf"},
        StreamCase{"FullStandardOutput", "save.kscript > /dev/full 2> err", 2,
                   "kestrove host: cannot write standard output: No space left on device\n", "scene.ksdf"},
        StreamCase{"HelpOntoAFullStandardOutput", "--help > /dev/full 2> err", 2,
                   "kestrove host: cannot write standard output: No space left on device\n", std::nullopt},
        StreamCase{"ClosedStandardError", "bad.kscript > out 2>&-", 2, "", std::nullopt},
        StreamCase{"FullStandardError", "bad.kscript > out 2> /dev/full", 2, "", std::nullopt}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(CliErrorsTest, SvgWithAnEqualsSignWritesThePicture) {
  const fs::path picture =
      fs::temp_directory_path() / ("kestrove-equals-" + std::to_string(getpid()) + ".svg");
  const HostRun run = RunHost("--svg=" + Quote(picture) + " -", std::string(kStarted) + "play 0 3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(picture).find("line 7: play 0 3"), std::string::npos);
  fs::remove(picture);
}

// A tag action before the plug-in is up points at the action that brings it up.
struct BeforeLaunch {
  const char* name;
  std::string script;
  std::string error;
};

void PrintTo(const BeforeLaunch& test_case, std::ostream* os) {
  *os << test_case.name;
}

class BeforeLaunchTest : public testing::TestWithParam<BeforeLaunch> {};

TEST_P(BeforeLaunchTest, SaysRunLaunchFirst) {
  const HostRun run = RunHost("-", GetParam().script);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, GetParam().error +
                         ": expected a registered tag type, but no plug-in is loaded (run "
                         "'launch' first)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Actions, BeforeLaunchTest,
    testing::Values(BeforeLaunch{"SetAsTheFirstLine", "set blink KESTROVE_FRAME 10\n", "line 1: set"},
                    BeforeLaunch{"SetInADocument",
                                 "document Scene\nobject Cube\nset blink KESTROVE_FRAME 10\n", "line 3: set"},
                    BeforeLaunch{"Tag", "document Scene\nobject Cube\ntag blink Cube\n", "line 3: tag"},
                    BeforeLaunch{"Press", "document Scene\npress blink KESTROVE_ADD_FRAME\n",
                                 "line 2: press"},
                    BeforeLaunch{"State", "document Scene\nstate blink\n", "line 2: state"},
                    BeforeLaunch{"IncludeAdd", "document Scene\nobject Lamp\ninclude-add blink Lamp\n",
                                 "line 3: include-add"}),
    [](const testing::TestParamInfo<BeforeLaunch>& info) { return std::string(info.param.name); });

TEST(CliErrorsTest, AnOpenOfAFileThatCannotBeReadSaysWhy) {
  const fs::path folder = fs::temp_directory_path() / ("kestrove-unreadable-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // A path through a file: the system refuses it with its own reason.
  std::ofstream(folder / "plain") << "x";
  const HostRun run =
      RunHost("-", "document Scene\nopen " + ScriptQuote(folder / "plain" / "x.ksdf") + " L\n");
  fs::remove_all(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("x.ksdf: cannot be opened: Not a directory\n"), std::string::npos) << run.err;
}

// The init hook's defaults while a file opens are labelled, in JSON by a
// field; a new tag's init writes stay as they are.
TEST(CliOutputLabelsTest, InitWritesOfAnOpenSayTheFileReplacesThem) {
  const std::string script = std::string(kStarted) + "set blink KESTROVE_PATTERN_STEP 4\nsave scene.ksdf\n" +
                             "open scene.ksdf Loaded\nstate blink\n";
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  const size_t open = text.out.find("> open scene.ksdf Loaded");
  ASSERT_NE(open, std::string::npos) << text.out;
  EXPECT_NE(text.out.find("write blink 1023 = 10 (container)"), std::string::npos) << text.out;
  EXPECT_LT(text.out.find("write blink 1023 = 10 (container)"), open);
  EXPECT_NE(text.out.find("write blink 1023 = 10 (init, replaced by the file)", open), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("(container)", open), std::string::npos) << text.out;

  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  size_t init_on_open = 0, plain = 0;
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "parameter_write" || record["route"] != "container") continue;
    if (record.contains("init_on_open")) {
      EXPECT_EQ(record["init_on_open"], true);
      EXPECT_EQ(record["document"], "Loaded");
      ++init_on_open;
    } else {
      EXPECT_EQ(record["document"], "Scene");
      ++plain;
    }
  }
  EXPECT_EQ(init_on_open, plain);
  EXPECT_GT(plain, 0u);
}

// A track's keys come in lines of whole keys within the output's width.
TEST(CliOutputLabelsTest, BakedKeysWrapWithinTheWidth) {
  std::string script = std::string(kStarted);
  for (int frame = 3; frame <= 60; frame += 3)
    script += "set blink KESTROVE_FRAME " + std::to_string(frame) + "\npress blink KESTROVE_ADD_FRAME\n";
  const HostRun run = RunHost("-", script + "bake blink\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::string keys;
  bool in_track = false;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 100u) << line;
    if (line.find("track Cube 901 inserted: ") != std::string::npos) {
      in_track = true;
    } else if (in_track && line.rfind(std::string(40, ' '), 0) != 0) {
      in_track = false;
    }
    if (in_track) keys += line.substr(38) + " ";
  }
  // Every key is there once, each whole on its line, in frame order.
  for (int frame = 3; frame <= 60; frame += 3) {
    const std::string key = "(frame " + std::to_string(frame) + ") = ";
    EXPECT_NE(keys.find(key), std::string::npos) << keys;
  }
  EXPECT_NE(keys.find("(frame 60) = 0 (shown) "), std::string::npos) << keys;
  EXPECT_EQ(keys.find("track Cube 902"), std::string::npos) << keys;
}

// A render in slices marks the first frame of each under the ruler.
TEST(CliOutputLabelsTest, ARenderInSlicesMarksEachSlicesFirstFrame) {
  const HostRun run = RunHost("-", std::string(kStarted) + "render 5 24 7\nrender 5 24\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string label = "  slices       ";
  EXPECT_NE(run.out.find("\n" + label + "|      |      |\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("slices", run.out.find("> render 5 24\n")), std::string::npos) << run.out;

  const HostRun json = RunHost("--json -", std::string(kStarted) + "render 5 24 7\n");
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "timeline_row") continue;
    EXPECT_EQ(record["slice_starts"], (nlohmann::json{5, 12, 19}));
  }
}

TEST(CliOutputLabelsTest, HelpSaysWhatADirtyLineIs) {
  const HostRun run = RunHost("-", "help\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("A line \"dirty NODE flags 64\" is the plug-in telling the host"), std::string::npos)
      << run.out;
}

TEST(CliOutputTest, ModesAndKeyFramesAreNamed) {
  const HostRun run = RunHost("-", std::string(kTwoFrames) +
                                       "include-set blink Lamp\nframe 12\nevaluate\nstate blink\nbake blink\n"
                                       "rate 30\ntracks Cube\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = {
      "write Cube 901 = 1 (hidden) (set_parameter)", "write Lamp 902 = 1 (hidden) (set_parameter)",
      "  blink on Cube: editor hidden, render hidden\n    listed Lamp: editor hidden, render hidden\n",
      // The keys go on in a line of their own when the first is full.
      "track Cube 901 inserted: 0/1 (frame 0) = 0 (shown),\n" + std::string(40, ' ') +
          "2/5 (frame 10) = 1 (hidden)\n",
      // At 30 fps the keys set at 25 fall between frames.
      "  Cube 901: 0/1 (frame 0) = 0 (shown), 2/5 (frame 12) = 1 (hidden)\n"};
  for (const std::string& line : lines) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

}  // namespace
}  // namespace kestrove_test

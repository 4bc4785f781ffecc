// The command-line program as a user runs it: the built kestrove-host on the
// examples, on bad lines, with --json, --svg and reading standard input; and
// its script runner in this process, where the host's log can be read.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/effect_lines.h"
#include "hostsim/cli/json_output.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/documents/document_file.h"
#include "hostsim/resources/description_resource.h"
#include "source/plugin_id.h"

namespace {

namespace fs = std::filesystem;

// What one finished run of the program left behind. RunHost fills it, and the tests compare the
// three parts separately, because an error line belongs on standard error while the place where
// the run stopped belongs on standard output.
struct HostRun {
  // Stays -1 when the wait status reports no normal exit. An exit status lies between 0 and 255,
  // so -1 can never pass for one of the statuses the tests expect (0, 1 or 2).
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary so that expected files, documents and pictures compare byte for byte. A file
// that cannot be opened gives an empty string and no error. A caller that has to tell a missing
// file from an empty one must check that it exists, as SvgOntoARunFileTest does.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The folder is a macro set by the build, so the tests do not depend on the directory they are
// started from. Its parent is used too: the demo's picture is looked up in the docs folder beside
// it.
fs::path Examples() {
  return KESTROVE_EXAMPLES_DIR;
}

// The process id keeps test processes that run side by side out of each other's files. Within one
// process every call gives the same path, and tests rely on that: one case expects this path in an
// error message, another aims --svg at the file "in" inside it. RunHost calls must therefore
// follow one another and not overlap.
fs::path RunFolder() {
  return fs::temp_directory_path() / ("kestrove-cli-" + std::to_string(getpid()));
}

// Runs the program with arguments, input on its standard input, in a folder
// of its own (files a script saves land there and go with it).
HostRun RunHost(const std::string& arguments, const std::string& input = "") {
  const fs::path folder = RunFolder();
  fs::create_directories(folder);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. The input is thus complete on disk before the shell opens it for the program.
  std::ofstream(folder / "in") << input;
  // The arguments go into the shell command as they are, so "--json -" arrives as two words and a
  // caller quotes any path itself. The cd makes a relative path in a script, such as "save
  // scene.ksdf", land in the run's folder. Standard input comes from a file, never from a
  // terminal, so the program does not turn interactive.
  const std::string command = "cd '" + folder.string() + "' && '" + KESTROVE_HOST_PROGRAM + "' " + arguments +
                              " < '" + (folder / "in").string() + "' > '" + (folder / "out").string() +
                              "' 2> '" + (folder / "err").string() + "'";
  HostRun run;
  // std::system returns a wait status, not an exit code, so the code has to be taken out with
  // WEXITSTATUS, and only after WIFEXITED has said that there is one.
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(folder / "out");
  run.err = ReadFile(folder / "err");
  // Both outputs must have been read by now. Whatever a script saved under a relative path goes
  // too, so a file that a second run is to open has to live outside this folder, as in
  // DamagedFileTest.
  fs::remove_all(folder);
  return run;
}

// The parameter is the base name of a pair in the examples folder: "demo" stands for demo.kscript,
// which is run, and demo.expected, which holds its whole standard output.
class ExampleTest : public testing::TestWithParam<const char*> {};

TEST_P(ExampleTest, OutputIsTheExpectedOne) {
  const fs::path script = Examples() / (std::string(GetParam()) + ".kscript");
  const HostRun run = RunHost("'" + script.string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The comparison covers the whole output, byte for byte. An expected file that does not exist
  // reads as an empty string, so a new example without one fails here instead of passing
  // unnoticed.
  EXPECT_EQ(run.out, ReadFile(Examples() / (std::string(GetParam()) + ".expected")))
      << "after an intended change of the output, 'bash scripts/update-expected.sh' rewrites it and shows "
         "the diff";
}

// Named by the example's file, with '_' for '-' as test names need.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         testing::Values("start", "evaluation", "demo", "blinking", "followers",
                                         "bake-and-replay", "save-load-render", "render-farm", "pattern",
                                         "one-by-one"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // For instance "save-load-render" becomes save_load_render. Test names
                           // must also be unique within the suite, so two examples may not differ
                           // only in '-' against '_'.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

constexpr const char* kStarted = "load\nmessage 1\nstart\ndocument Scene\nobject Cube\ntag blink Cube\n";

// One script whose last line fails. The script has to end with a line break, since the test
// appends one more action to it, and the error has to start with "line N: ", since the test reads
// N back out of it.
struct BadLine {
  // Doubles as the test's name, so it may hold only letters, digits and underscores and must be
  // unique within its instantiation.
  const char* name;
  std::string script;
  std::string error;  // the whole of standard error
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it describes a
// parameter. Without it, a failing case would be shown as the raw bytes of the struct. The PrintTo
// functions of the other case types serve the same end.
void PrintTo(const BadLine& bad, std::ostream* os) {
  *os << bad.name;
}

// Instantiated twice: "Lines" holds the general errors and "CliNames", further down, the ones that
// suggest a name. Both sets go through the same checks on status, both outputs and the stopping
// line.
class BadLineTest : public testing::TestWithParam<BadLine> {};

// The run stops at the bad line: nothing after it runs, not even the end
// report; standard output ends with a line that says where it stopped.
TEST_P(BadLineTest, StopsTheRunNamingLineAndAction) {
  const BadLine& bad = GetParam();
  // The appended action is the probe for "nothing after it runs": had the run gone on, its echo
  // would put NeverMade into the output.
  const HostRun run = RunHost("-", bad.script + "object NeverMade\n");
  EXPECT_EQ(run.status, 1);
  // Compares the whole of standard error, so a second message, or a continuation of the first,
  // fails the test as well.
  EXPECT_EQ(run.err, bad.error + "\n");
  EXPECT_EQ(run.out.find("NeverMade"), std::string::npos) << run.out;
  const std::string line = bad.error.substr(5, bad.error.find(':') - 5);
  const std::string end =
      "end of run: stopped at line " + line + ", which failed (standard error says why)\n";
  // Has to be a fatal check: the next lines subtract the two unsigned sizes, and an output shorter
  // than the expected ending would wrap to a huge position and make substr throw.
  ASSERT_GE(run.out.size(), end.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << run.out;
  // The first "end of run" must be the one in the last line. This rules out that the normal end
  // report was printed before the line that says where the run stopped.
  EXPECT_EQ(run.out.find("end of run"), run.out.size() - end.size()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    testing::Values(
        BadLine{"UnknownAction", "document Scene\nfrobnicate 3\n",
                "line 2: frobnicate: expected one of the actions that --help lists"},
        BadLine{"MissingName", "document Scene\nobject\n",
                "line 2: object: expected NAME, but NAME is missing"},
        BadLine{"MissingLast", "document Scene\nplay 0\n",
                "line 2: play: expected FIRST LAST, but LAST is missing"},
        BadLine{"ArgumentWhereNoneIsTaken", "evaluate now\n",
                "line 1: evaluate: expected no argument, got 'now'"},
        BadLine{"RateNotANumber", "document Scene\nrate fast\n",
                "line 2: rate: expected a whole number for FPS, got 'fast'"},
        BadLine{
            "FrameBeyond32Bits", "document Scene\nframe 99999999999\n",
            "line 2: frame: expected a whole number from -2147483648 to 2147483647 for N, got '99999999999'"},
        BadLine{"TimeNotAFraction", "document Scene\ntime 7/x\n",
                "line 2: time: expected a fraction such as 7/2 for FRACTION, got '7/x'"},
        BadLine{"PlayBackwards", "document Scene\nplay 10 0\n",
                "line 2: play: expected LAST at or after FIRST, got 0 before 10"},
        BadLine{"RenderChunkOfZero", "document Scene\nrender 0 10 0\n",
                "line 2: render: expected a CHUNK of at least 1 frame, got 0"},
        BadLine{"RenderOneArgumentTooMany", "document Scene\nrender 0 10 7 3\n",
                "line 2: render: expected FIRST LAST [CHUNK], got one too many: '3'"},
        BadLine{"SetUnknownSymbol", std::string(kStarted) + "set blink KESTROVE_FRAMES 3\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'KESTROVE_FRAMES'; did you mean 'KESTROVE_FRAME'?"},
        BadLine{
            "PressOnAnUnknownTag", std::string(kStarted) + "press lamp KESTROVE_ADD_FRAME\n",
            "line 7: press: expected a tag of document Scene ('tags' lists them), but there is none called "
            "'lamp'"},
        BadLine{"TagNameTaken", std::string(kStarted) + "tag blink Cube\n",
                "line 7: tag: expected a new tag name, but a tag called 'blink' exists"},
        BadLine{"IncludeAddOfAnUnknownObject", std::string(kStarted) + "include-add blink Lamp\n",
                "line 7: include-add: expected an object of document Scene, but there is none called 'Lamp'"},
        // --list names an include list of the description, before the tag.
        BadLine{
            "IncludeListOfAnUnknownSymbol",
            std::string(kStarted) + "include-add --list OPPOSITE blink Cube\n",
            "line 7: include-add: expected KESTROVE_OBJECTS, KESTROVE_OPPOSITE, 1020 or 1032 for SYMBOL (an "
            "include list of the description), got 'OPPOSITE'"},
        BadLine{
            "IncludeListOfAnIdNotInTheDescription",
            std::string(kStarted) + "include-drop --list 1033 blink\n",
            "line 7: include-drop: expected KESTROVE_OBJECTS, KESTROVE_OPPOSITE, 1020 or 1032 for SYMBOL (an "
            "include list of the description), got '1033'"},
        BadLine{
            "IncludeListThatIsAnotherKind",
            std::string(kStarted) + "include-set --list KESTROVE_FRAME blink\n",
            "line 7: include-set: expected KESTROVE_OBJECTS, KESTROVE_OPPOSITE, 1020 or 1032 for SYMBOL (an "
            "include list of the description), but KESTROVE_FRAME is a parameter of kind integer"},
        BadLine{
            "IncludeListByTheIdOfAButton", std::string(kStarted) + "include-remove --list 1014 blink Cube\n",
            "line 7: include-remove: expected KESTROVE_OBJECTS, KESTROVE_OPPOSITE, 1020 or 1032 for SYMBOL "
            "(an include list of the description), but KESTROVE_CONVERT is a parameter of kind button"},
        BadLine{"IncludeListWithoutTag", std::string(kStarted) + "include-set --list KESTROVE_OPPOSITE\n",
                "line 7: include-set: expected [--list SYMBOL] TAG [OBJECT...], but TAG is missing"},
        BadLine{"IncludeListWithoutObject", std::string(kStarted) + "include-add --list 1032 blink\n",
                "line 7: include-add: expected [--list SYMBOL] TAG OBJECT, but OBJECT is missing"},
        BadLine{"IncludeListWithoutSymbol", std::string(kStarted) + "include-drop --list\n",
                "line 7: include-drop: expected [--list SYMBOL] TAG, but SYMBOL is missing"},
        BadLine{
            "IncludeListTwice",
            std::string(kStarted) + "include-set --list KESTROVE_OBJECTS --list KESTROVE_OPPOSITE blink\n",
            "line 7: include-set: expected [--list SYMBOL] TAG [OBJECT...], with --list at most once, got it "
            "twice"},
        BadLine{"IncludeDropOneTooMany", std::string(kStarted) + "include-drop --list 1032 blink Cube\n",
                "line 7: include-drop: expected [--list SYMBOL] TAG, got one too many: 'Cube'"},
        // A second library under live tags would leave them calling code that is gone.
        BadLine{"SecondLoad", std::string(kStarted) + "load\n",
                "line 7: load: expected no plug-in loaded yet (a run loads it once)"},
        // The protection of the library's global data is set up as it opens.
        BadLine{
            "WritableGlobalsAfterLoad", "load\nwritable-globals\n",
            "line 2: writable-globals: expected no plug-in loaded yet (its global data is protected as it "
            "opens)"},
        BadLine{"StartBeforeLoad", "start\n", "line 1: start: expected a loaded plug-in (run 'load' first)"},
        BadLine{"MessageBeforeLoad", "message 1\n",
                "line 1: message: expected a loaded plug-in (run 'load' first)"},
        BadLine{"TagBeforeStart", "load\ndocument Scene\nobject Cube\ntag blink Cube\n",
                "line 4: tag: expected a registered tag type (run 'message 1' and 'start' first)"},
        BadLine{"ObjectWithoutDocument", "object Cube\n",
                "line 1: object: expected a document to work in (create one with 'document NAME')"},
        BadLine{"LineNumberCountsCommentsAndBlanks", "# a comment\n\n   # and another\nrate 5\n",
                "line 4: rate: expected a document to work in (create one with 'document NAME')"},
        BadLine{"FaultCallCountZero", "fault track_allocate 0\n",
                "line 1: fault: expected a call count of 1 or more for NTH, got '0'"},
        BadLine{"FaultUnknownSuffix", "fault key_add 1 later\n",
                "line 1: fault: expected 'and-later' or nothing after NTH, got 'later'"},
        BadLine{"WithholdUnknownLibrary", "withhold everything\n",
                "line 1: withhold: expected descriptions, include-lists, 1000467 or 1009290 for LIBRARY, got "
                "'everything'"},
        BadLine{"UnclosedQuote", "document \"Big Scene\nobject Cube\n",
                "line 1: document: expected a closing '\"' for the name that starts at column 10"},
        // Files: what cannot be read or written fails its line, with the host's reason.
        BadLine{"OpenOfAMissingFile", "document Scene\nopen /nonexistent/scene.ksdf Loaded\n",
                "line 2: open: expected a document file that loads, but /nonexistent/scene.ksdf: cannot be "
                "opened: No such file or directory"},
        BadLine{
            "OpenOfAFolder", "document Scene\nopen / Loaded\n",
            "line 2: open: expected a document file that loads, but /: is not a document file but a folder, "
            "a device or another special file: nothing was read"},
        BadLine{
            "SaveIntoAMissingFolder", "document Scene\nsave /nonexistent/folder/scene.ksdf\n",
            "line 2: save: expected a path the document can be saved to, but "
            "/nonexistent/folder/scene.ksdf: not saved: cannot create a new file in /nonexistent/folder (No "
            "such file or directory)"},
        // One host session per run: its library is gone and its registration stays.
        BadLine{
            "LoadAfterShutdown", "load\nmessage 1\nstart\nshutdown\nload\n",
            "line 5: load: expected a running host, but it has shut down: a run has one host session, and "
            "only 'help' and 'quit' follow 'shutdown'"},
        BadLine{
            "StartAfterShutdown", "load\nmessage 1\nstart\nshutdown\nstart\n",
            "line 5: start: expected a running host, but it has shut down: a run has one host session, and "
            "only 'help' and 'quit' follow 'shutdown'"},
        BadLine{
            "DocumentAfterShutdown", std::string(kStarted) + "shutdown\ndocument Scene\n",
            "line 8: document: expected a running host, but it has shut down: a run has one host session, "
            "and only 'help' and 'quit' follow 'shutdown'"},
        // A start answered 0 that nothing in the script asked for.
        BadLine{
            "SecondStart", "load\nmessage 1\nstart\nstart\n",
            "line 4: start: expected a start that registers the tag type, since nothing in the script asked "
            "for a refusal, but it answered 0 (registration refused: id already registered)"},
        BadLine{
            "StartBeforeTheResources", "load\nstart\n",
            "line 2: start: expected a start that registers the tag type, since nothing in the script asked "
            "for a refusal, but it answered 0 (BREACH: start called before plug-in message 1)"},
        // Values the line can check itself.
        BadLine{"RateOfZero", "document Scene\nrate 0\n",
                "line 2: rate: expected a frame rate from 1 to 1000 for FPS, got '0'"},
        BadLine{"RateBelowZero", "document Scene\nrate -1\n",
                "line 2: rate: expected a frame rate from 1 to 1000 for FPS, got '-1'"},
        BadLine{"RateAboveTheMost", "document Scene\nrate 1001\n",
                "line 2: rate: expected a frame rate from 1 to 1000 for FPS, got '1001'"},
        BadLine{"TimeOverZero", "document Scene\ntime 1/0\n",
                "line 2: time: expected a denominator of at least 1 for FRACTION, got '1/0'"},
        BadLine{"TimeOverANegativeDenominator", "document Scene\ntime 1/-2\n",
                "line 2: time: expected a denominator of at least 1 for FRACTION, got '1/-2'"},
        BadLine{
            "SetAboveTheDescriptionsMax", std::string(kStarted) + "set blink KESTROVE_FRAME 1000001\n",
            "line 7: set: expected a value from -1000000 to 1000000 for KESTROVE_FRAME (its description's "
            "limits), got '1000001'"},
        BadLine{
            "SetBelowTheDescriptionsMin", std::string(kStarted) + "set blink 1009 -1000001\n",
            "line 7: set: expected a value from -1000000 to 1000000 for KESTROVE_FRAME (its description's "
            "limits), got '-1000001'"},
        BadLine{
            "SetEveryBelowItsMin", std::string(kStarted) + "set blink KESTROVE_PATTERN_STEP 0\n",
            "line 7: set: expected a value from 1 to 1000000 for KESTROVE_PATTERN_STEP (its description's "
            "limits), got '0'"},
        BadLine{"PressOfAParameterThatIsNoButton", std::string(kStarted) + "press blink KESTROVE_FRAME\n",
                "line 7: press: expected a button of the description for BUTTON, but KESTROVE_FRAME is a "
                "parameter of kind integer"},
        BadLine{"PressOfANumberNotInTheDescription", std::string(kStarted) + "press blink 5000\n",
                "line 7: press: expected a button of the description for BUTTON, but '5000' is not in it"},
        BadLine{"EmptyDocumentName", "document \"\"\n",
                "line 1: document: expected a non-empty name for the document, got ''"},
        BadLine{"EmptyObjectName", "document Scene\nobject \"\"\n",
                "line 2: object: expected a non-empty name for the object, got ''"},
        BadLine{"EmptyTagName", std::string(kStarted) + "tag \"\" Cube\n",
                "line 7: tag: expected a non-empty name for the tag, got ''"},
        BadLine{"EmptyDuplicateName", std::string(kStarted) + "duplicate Cube \"\"\n",
                "line 7: duplicate: expected a non-empty name for the object, got ''"},
        BadLine{"EmptyOpenedDocumentName", "document Scene\nopen scene.ksdf \"\"\n",
                "line 2: open: expected a non-empty name for the document, got ''"},
        BadLine{"ObjectNameTakenInTheDocument", std::string(kStarted) + "object Cube\n",
                "line 7: object: expected a new object name, but 'Cube' is already in the document"},
        BadLine{"DuplicateOntoATakenName", std::string(kStarted) + "object Lamp\nduplicate Cube Lamp\n",
                "line 8: duplicate: expected a new object name, but 'Lamp' is already in the document"},
        // A line's frames are bounded: the whole 32-bit range once ran out of memory.
        BadLine{
            "PlayOfTheWholeNumberRange", "document Scene\nplay -2147483648 2147483647\n",
            "line 2: play: expected at most 1000000 frames from FIRST to LAST, got 4294967296 (-2147483648 "
            "to 2147483647)"},
        BadLine{
            "PlayOfOneFrameTooMany", "document Scene\nplay 0 1000000\n",
            "line 2: play: expected at most 1000000 frames from FIRST to LAST, got 1000001 (0 to 1000000)"},
        BadLine{"RenderOfOneFrameTooMany", "document Scene\nrender -1 999999 7\n",
                "line 2: render: expected at most 1000000 frames from FIRST to LAST, got 1000001 (-1 to "
                "999999)"},
        BadLine{"RenderBackwards", "document Scene\nrender 10 0\n",
                "line 2: render: expected LAST at or after FIRST, got 0 before 10"},
        // Standard error escapes names and paths as standard output does: a
        // window title sequence, a bell or a NUL cannot reach the terminal.
        BadLine{
            "ControlBytesInAnObjectName",
            std::string(kStarted) + "object \"Lamp\x1b]0;owned\x07" + '\0' + "x\"\n" +
                "object \"Lamp\x1b]0;owned\x07" + '\0' + "x\"\n",
            "line 8: object: expected a new object name, but 'Lamp\\x1b]0;owned\\x07\\x00x' is already in "
            "the document"},
        BadLine{"ControlBytesInADocumentName",
                "document \"Scene\x1b[2J\"\nobject Cube\nduplicate Lamp Copy\n",
                "line 3: duplicate: expected an object of document Scene\\x1b[2J, but there is none called "
                "'Lamp'"},
        BadLine{"ControlBytesInAPath",
                "document Scene\nopen \"/nonexistent/\x1b]0;owned\x07x.ksdf\" Loaded\n",
                "line 2: open: expected a document file that loads, but "
                "/nonexistent/\\x1b]0;owned\\x07x.ksdf: cannot be opened: No such file or directory"},
        // The system would cut the name at the NUL and write another file.
        BadLine{"NulInASavePath", "document Scene\nsave \"x" + std::string(1, '\0') + "y.ksdf\"\n",
                "line 2: save: expected a path the document can be saved to, but the path holds a NUL byte, "
                "which no file name can"},
        BadLine{"NulInAnOpenPath", "document Scene\nopen \"x" + std::string(1, '\0') + "y.ksdf\" Loaded\n",
                "line 2: open: expected a document file that loads, but the path holds a NUL byte, which no "
                "file name can"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// A start answered 0 is a result where the script asked for it: the run goes on.
struct AskedRefusal {
  // One way in which a script itself asks for the start to be refused. The cases SecondStart and
  // StartBeforeTheResources of BadLineTest are the counterpart: there nobody asked, and the same
  // answer 0 stops the run.
  const char* name;
  // A whole script line without its line break. The test puts it before "load", so that it already
  // holds when the plug-in is loaded and started.
  const char* option;
};

void PrintTo(const AskedRefusal& asked, std::ostream* os) {
  *os << asked.name;
}

class AskedRefusalTest : public testing::TestWithParam<AskedRefusal> {};

TEST_P(AskedRefusalTest, RefusedStartLetsTheRunGoOn) {
  // After the start only "document" and "object" follow. A "tag" line would need a registered tag
  // type and would fail its own line, which would hide whether the refused start let the run go
  // on.
  const HostRun run = RunHost(
      "-", std::string(GetParam().option) + "\nload\nmessage 1\nstart\ndocument Scene\nobject Cube\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The refusal must still be reported as an answer. Together with the echo of "object Cube"
  // checked next, this shows that the start was refused and that the lines after it ran.
  EXPECT_NE(run.out.find("start answered 0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("> object Cube\n"), std::string::npos) << run.out;
}

// Three different causes end in the same answer: the host refuses registrations, the descriptions
// are withheld, or the first call of register_plugin is made to fail.
INSTANTIATE_TEST_SUITE_P(Options, AskedRefusalTest,
                         testing::Values(AskedRefusal{"RefusedRegistrations", "refuse-registrations"},
                                         AskedRefusal{"WithheldDescriptions", "withhold descriptions"},
                                         AskedRefusal{"FaultAtTheRegistration", "fault register_plugin 1"}),
                         [](const testing::TestParamInfo<AskedRefusal>& info) {
                           return std::string(info.param.name);
                         });

// The JSON records of a run, the action records left out: what the host and
// the plug-in did, in order.
std::vector<nlohmann::json> EffectRecords(const std::string& out) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions off, a line that is not JSON gives a discarded value, which is no object and
    // is dropped by the next line. This helper thus passes over malformed output silently;
    // JsonLinesAreJsonObjects is the test that insists on every line.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (record.is_object() && record["kind"] != "action") records.push_back(std::move(record));
  }
  return records;
}

// Runs the same scene after the three single steps and after "launch", then compares everything
// the host and the plug-in did. The action records have to be left out, because their texts and
// line numbers differ between the two scripts by design.
TEST(CliLaunchTest, LaunchIsLoadThenMessageOneThenStart) {
  const std::string scene = "document Scene\nobject Cube\ntag blink Cube\nstate blink\n";
  const HostRun stepwise = RunHost("--json -", "load\nmessage 1\nstart\n" + scene);
  const HostRun launched = RunHost("--json -", "launch\n" + scene);
  ASSERT_EQ(stepwise.status, 0) << stepwise.err;
  ASSERT_EQ(launched.status, 0) << launched.err;
  EXPECT_EQ(launched.err, "");
  std::vector<nlohmann::json> expected = EffectRecords(stepwise.out);
  std::vector<nlohmann::json> found = EffectRecords(launched.out);
  // The end record says where the run stopped, two lines apart.
  ASSERT_FALSE(expected.empty());
  // back() on an empty vector is undefined, so both lists must be known to hold something before
  // their last records are edited.
  ASSERT_FALSE(found.empty());
  // The three steps take two lines more than "launch", so a line number in the end record could
  // differ without any difference in behaviour. Only that field is removed; the rest of the end
  // record is still compared.
  expected.back().erase("stopped_at_line");
  found.back().erase("stopped_at_line");
  EXPECT_EQ(found, expected);
}

// A load that answers no: the host sends no message and no start.
TEST(CliLaunchTest, LoadThatAnswersNoStartsNothing) {
  // The requested interface version makes the load answer no. "launch" then has to stop after its
  // first step: neither a message nor a start may be answered, yet the status is 0 and the later
  // "help quit" still runs.
  const HostRun asked = RunHost("-", "interface-version 15999\nlaunch\nhelp quit\n");
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.out.find("message 1 answered"), std::string::npos) << asked.out;
  EXPECT_EQ(asked.out.find("start answered"), std::string::npos) << asked.out;
  EXPECT_NE(asked.out.find("> help quit"), std::string::npos) << asked.out;

  // A second "launch" is different from a load that answers no: it is an error of the script. It
  // stops the run with status 1, and the error names "launch" and not the "load" inside it.
  const HostRun twice = RunHost("-", "launch\nlaunch\nhelp quit\n");
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "line 2: launch: expected no plug-in loaded yet (a run loads it once)\n");
  EXPECT_EQ(twice.out.find("> help quit"), std::string::npos) << twice.out;
}

// The other side of each limit the bad lines cross.
TEST(CliTest, ValuesAtTheLimitsAreTaken) {
  // Frames of plus and minus 1000000, rates of 1 and 1000 and a denominator of 1 are the last
  // values allowed. Both 0 to 999999 and -999999 to 0 are exactly 1000000 frames, and the render
  // cuts them into four chunks of 250000. The playbacks run in the new document Empty, which has
  // no objects or tags to evaluate.
  const HostRun run = RunHost("-", std::string(kStarted) +
                                       "set blink KESTROVE_FRAME 1000000\nset blink KESTROVE_FRAME -1000000\n"
                                       "rate 1\nrate 1000\ntime 1/1\ndocument Empty\nplay 0 999999\n"
                                       "render -999999 0 250000\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("end of run: clean"), std::string::npos) << run.out;
}

// A file the program saved, then lost or damaged: the open fails on its line
// with the loader's reason.
struct DamagedFile {
  // A way to spoil a saved document, with the beginning of the reason the loader must give for it.
  const char* name;
  // A plain function pointer, so the lambdas in the table may not capture anything. All they get
  // is the path of the saved file.
  void (*damage)(const fs::path& file);
  std::string reason;  // what follows the path in the error
};

void PrintTo(const DamagedFile& damaged, std::ostream* os) {
  *os << damaged.name;
}

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, OpenStopsTheRunWithTheLoadersReason) {
  // Lies beside the run folder and not in it, because RunHost deletes its folder after each run
  // and this file has to last from the run that saves it to the run that opens it.
  const fs::path file =
      fs::temp_directory_path() / ("kestrove-damaged-" + std::to_string(getpid()) + ".ksdf");
  const HostRun saved = RunHost(
      "-", std::string(kStarted) + "set blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\nsave " +
               file.string() + "\n");
  // If saving failed there would be no file to damage, and the open would fail for a reason that
  // has nothing to do with the case. Hence the fatal checks before the damage is done.
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_TRUE(fs::exists(file));
  GetParam().damage(file);
  const HostRun run =
      RunHost("-", "load\nmessage 1\nstart\nopen " + file.string() + " Loaded\nobject NeverMade\n");
  // In the case "Missing" the file is already gone. fs::remove just returns false then, so no
  // check is needed.
  fs::remove(file);
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 tests whether the error starts with this text. Only the start is fixed,
  // because a checksum message goes on after the words given in the table.
  EXPECT_EQ(run.err.rfind("line 4: open: expected a document file that loads, but " + file.string() + ": " +
                              GetParam().reason,
                          0),
            0u)
      << run.err;
  EXPECT_EQ(run.out.find("NeverMade"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("end of run: clean"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end of run: stopped at line 4"), std::string::npos) << run.out;
}

// A shortened file and a file of the right length with one changed byte are both expected to be
// caught by the checksum, reported at byte 8, and not by some later step of reading the contents.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    testing::Values(DamagedFile{"Missing", [](const fs::path& file) { fs::remove(file); },
                                "cannot be opened: No such file or directory\n"},
                    DamagedFile{"CutInHalf",
                                [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
                                "byte 8: the checksum "},
                    DamagedFile{"OneByteChanged",
                                [](const fs::path& file) {
                                  std::string bytes = ReadFile(file);
                                  // Flips a single bit of the middle byte and leaves the length as
                                  // it is, so the size of the file gives no hint of the damage.
                                  bytes[bytes.size() / 2] ^= 0x20;
                                  // Opening the file for output empties it first, and the unnamed
                                  // stream closes it at the end of the statement. The second run
                                  // thus reads the complete changed bytes.
                                  std::ofstream(file, std::ios::binary) << bytes;
                                },
                                "byte 8: the checksum "}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

TEST(CliTest, UnknownFaultPointListsTheKnownOnes) {
  const HostRun run = RunHost("-", "fault nowhere 1\n");
  EXPECT_EQ(run.status, 1);
  // Checks the start of the list and one further entry instead of the whole message, so a new
  // fault point does not break the test.
  EXPECT_EQ(run.err.rfind("line 1: fault: expected a fault point for POINT (allocation, ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("track_allocate"), std::string::npos);
}

TEST(CliTest, LibraryThatDoesNotOpenStopsTheRun) {
  const HostRun run = RunHost("-", "load /nonexistent/Kestrove.so\nmessage 1\n");
  EXPECT_EQ(run.status, 1);
  // Only the text up to the path is fixed. What follows is the reason for the failed opening,
  // whose wording is not the program's own to promise.
  EXPECT_EQ(
      run.err.rfind("line 1: load: expected a plug-in library that opens, but /nonexistent/Kestrove.so: ", 0),
      0u)
      << run.err;
}

TEST(CliTest, LifecycleBreachMakesTheExitNonZero) {
  // The second "end" breaks the lifecycle but is not a bad line. The run therefore goes on to its
  // normal end report, standard error stays empty, and the breach shows only in the output, in the
  // report's count and in the exit status of 1.
  const HostRun run = RunHost("-", "load\nmessage 1\nstart\nend\nend\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("BREACH: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end of run: 0 host blocks left, 0 host objects left, 1 breach\n"),
            std::string::npos);
}

// What follows the first play: its timeline, the render's and the end.
std::string FromFirstPlay(const std::string& out) {
  // Cuts off the part of the output in which two scripts may differ, so their playbacks can be
  // compared as text. Without a play it returns the whole output behind a note, since substr with
  // npos would throw and lose the output that explains the failure.
  const size_t play = out.find("> play ");
  return play == std::string::npos ? "no play in:\n" + out : out.substr(play);
}

// A lamp that blinks every 4 frames from 0 to 100: three set lines and one
// press give the timeline that 26 typed frames and presses give.
TEST(CliTest, ThePatternButtonGivesTheTimelineOfEveryFrameTyped) {
  // The same two lines end both scripts. Everything from the first play on must therefore be
  // equal, however the frames got into the list.
  const std::string shown = "play 0 100\nrender 0 100\n";
  const HostRun by_pattern =
      RunHost("-", std::string(kStarted) +
                       "set blink KESTROVE_PATTERN_FROM 0\nset blink KESTROVE_PATTERN_TO 100\n"
                       "set blink KESTROVE_PATTERN_STEP 4\npress blink KESTROVE_ADD_PATTERN\n"
                       "panel blink\n" +
                       shown);
  std::string typed = kStarted;
  // Types the frames 0, 4, 8 and so on up to 100. That is 100 / 4 + 1 = 26 frames, the number the
  // pattern button reports on the console.
  for (int frame = 0; frame <= 100; frame += 4) {
    typed += "set blink KESTROVE_FRAME " + std::to_string(frame) + "\npress blink KESTROVE_ADD_FRAME\n";
  }
  const HostRun by_hand = RunHost("-", typed + shown);
  ASSERT_EQ(by_pattern.status, 0) << by_pattern.err;
  ASSERT_EQ(by_hand.status, 0) << by_hand.err;
  // Effects stand beside the echo from column 38 on. This echo is 34 characters long and gets 4
  // blanks; the second effect has no echo beside it and starts after 38 blanks.
  EXPECT_NE(by_pattern.out.find("> press blink KESTROVE_ADD_PATTERN    console: Added 26 frames\n"
                                "                                      dirty blink flags 64\n"),
            std::string::npos)
      << by_pattern.out;
  EXPECT_NE(by_pattern.out.find("    Pattern\n      1021 KESTROVE_PATTERN_FROM   \"From\""),
            std::string::npos)
      << by_pattern.out;
  EXPECT_EQ(FromFirstPlay(by_pattern.out), FromFirstPlay(by_hand.out));
  // The equality above would also hold if both timelines were wrong in the same way, so this pins
  // the shape itself: four frames of '.', from the switch at frame 0, then four of '#', from the
  // switch at frame 4, and so on.
  EXPECT_NE(by_hand.out.find("  Cube editor  ....####....####....####"), std::string::npos) << by_hand.out;
}

// Without a terminal, standard input runs exactly like the script file.
TEST(CliTest, StandardInputRunsLikeAScript) {
  const std::string script = ReadFile(Examples() / "start.kscript");
  const std::string expected = ReadFile(Examples() / "start.expected");
  // With no argument the program falls back to standard input, which RunHost always feeds from a
  // file. The "-" below asks for the same thing explicitly, and both must match the output
  // expected of the script file.
  const HostRun without_argument = RunHost("", script);
  EXPECT_EQ(without_argument.status, 0) << without_argument.err;
  EXPECT_EQ(without_argument.out, expected);
  const HostRun with_dash = RunHost("-", script);
  EXPECT_EQ(with_dash.out, expected);
}

TEST(CliTest, JsonLinesAreJsonObjects) {
  const HostRun run = RunHost("--json '" + (Examples() / "demo.kscript").string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) {
    // Parsing without exceptions turns a malformed line into a value that is no object, so the
    // check below can show the offending line instead of ending the test with an exception.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(object.is_object()) << line;
    ASSERT_TRUE(object.contains("kind")) << line;
    objects.push_back(object);
  }
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.front(), (nlohmann::json{{"kind", "action"}, {"line", 5}, {"text", "launch"}}));
  EXPECT_EQ(objects.back()["kind"], "end");
  EXPECT_EQ(objects.back()["clean"], true);
  // Every effect is shown, also the parameter writes that text playback only counts.
  size_t console_lines = 0;
  size_t writes = 0;
  std::vector<nlohmann::json> cube_editor_rows;
  for (const nlohmann::json& object : objects) {
    if (object["kind"] == "console") ++console_lines;
    if (object["kind"] == "parameter_write") ++writes;
    // 901 is the id of the editor mode. The demo has two plays with a render between them, and
    // only the plays give an editor row, which is why two rows are expected for three playbacks.
    if (object["kind"] == "timeline_row" && object["object"] == "Cube" && object["id"] == 901)
      cube_editor_rows.push_back(object["modes"]);
  }
  EXPECT_EQ(console_lines, 3u);  // initialized, the refusal, the bake
  EXPECT_GT(writes, 108u + 82u);
  ASSERT_EQ(cube_editor_rows.size(), 2u);
  // One play comes before the render and one after it. Their editor rows have to agree frame by
  // frame.
  EXPECT_EQ(cube_editor_rows[0], cube_editor_rows[1]);
  // The row starts at frame 0, so an index is a frame number. The tag lists frame 10 and frame 20:
  // index 9 is still 0 (shown), 10 is the first 1 (hidden), and 20 is back to 0.
  EXPECT_EQ(cube_editor_rows[0][9], 0);
  EXPECT_EQ(cube_editor_rows[0][10], 1);
  EXPECT_EQ(cube_editor_rows[0][20], 0);
}

// A script's names and text are bytes as written; in JSON lines the bytes
// that are not UTF-8 become U+FFFD, in actions and effects alike.
TEST(CliTest, JsonLinesShowBytesThatAreNotUtf8AsReplacements) {
  // The byte 0xff cannot occur in UTF-8. Putting the object into the include list makes "evaluate"
  // write to it, so the name comes out by two ways: in the text of the action and as the node of a
  // parameter write.
  const HostRun run =
      RunHost("--json -",
              std::string(kStarted) + "object \"Lamp \xff\"\ninclude-set blink \"Lamp \xff\"\nevaluate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  bool action_shown = false;
  bool write_shown = false;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(object.is_object()) << line;
    // The action's text keeps the quotes as they were typed, while the node of a write is the bare
    // name. Both must show the one bad byte as U+FFFD.
    if (object["kind"] == "action" && object["text"] == "object \"Lamp \uFFFD\"") action_shown = true;
    if (object["kind"] == "parameter_write" && object["node"] == "Lamp \uFFFD") write_shown = true;
  }
  EXPECT_TRUE(action_shown) << run.out;
  EXPECT_TRUE(write_shown) << run.out;
}

// Control characters in names (from a script or a file) reach the terminal
// escaped, so they cannot move the cursor or recolour it.
TEST(CliTest, TextOutputEscapesControlCharactersInNames) {
  // The name passes through the echoed lines, the write effects of "evaluate" and the row labels
  // of "play", so one run covers several places that print it.
  const HostRun run = RunHost("-", std::string(kStarted) + "object \"Lamp\x1b[2J\"\n" +
                                       "include-set blink \"Lamp\x1b[2J\"\nevaluate\nplay 0 1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Looks for the raw Escape byte anywhere in the output. The check after it makes sure the name
  // was not simply dropped: it has to appear with the four visible characters \x1b in its place.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Lamp\\x1b[2J render"), std::string::npos) << run.out;
}

// A key time a file holds beyond any frame number is shown as its time alone.
TEST(CliTest, TracksShowTimesBeyondAnyFrameSafely) {
  // The document is built as a record and encoded here, because the script lines used in these
  // tests set keys only at frames, and a frame cannot reach a time like this.
  hostsim::DocumentRecord record;
  record.name = "Far";
  record.frame_rate = 25;
  hostsim::ObjectRecord& object = record.objects.emplace_back();
  object.name = "Cube";
  hostsim::TrackRecord& track = object.tracks.emplace_back();
  track.parameter = {{HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0}};
  // At 25 frames a second a time of 1e300 is far beyond what an integer frame number can hold. One
  // key lies on each side, so that both ends of the range are tried.
  track.keys = {{HostTime{-1e300, 1}, true, 0}, {HostTime{1e300, 1}, true, 1}};
  const fs::path file = fs::temp_directory_path() / ("kestrove-far-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  // The encoder returns unsigned bytes while the stream takes char, hence the cast. The unnamed
  // stream closes the file before the program is started on it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const HostRun run = RunHost("-", "load\nmessage 1\nstart\nopen " + file.string() + " Far\ntracks Cube\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
  // Keys whose time has a frame number are shown as "0/1 (frame 0) = ...". Here the "(frame N)"
  // part has to be left out, with the time and the mode still shown.
  EXPECT_NE(run.out.find("Cube 901: -1e+300/1 = 0 (shown), 1e+300/1 = 1 (hidden)"), std::string::npos)
      << run.out;
}

// Names a file holds reach standard error escaped, as they reach standard output.
TEST(CliTest, NamesReadFromADocumentAreEscapedOnStandardError) {
  hostsim::DocumentRecord record;
  record.name = "Scene";
  record.frame_rate = 25;
  hostsim::ObjectRecord& object = record.objects.emplace_back();
  // The NUL is appended as a single character because a string literal would end at it. The
  // literal is also split before the "x", so that the name holds a NUL in the middle and something
  // visible after it.
  object.name = std::string("Lamp\x1b]0;owned\x07") + '\0' + "x";
  hostsim::TagRecord& tag = object.tags.emplace_back();
  tag.plugin_id = 4242;  // no plug-in registers it: the open fails naming the tag
  tag.name = "blink\x1b[2J";
  const fs::path file = fs::temp_directory_path() / ("kestrove-names-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const HostRun run = RunHost("-", "launch\nopen " + file.string() + " Loaded\n");
  fs::remove(file);
  EXPECT_EQ(run.status, 1);
  // A raw string, so the backslashes are the characters expected in the output: every control byte
  // of both names has to arrive in this written-out form.
  EXPECT_NE(run.err.find(R"(tag "blink\x1b[2J" of object "Lamp\x1b]0;owned\x07\x00x": )"), std::string::npos)
      << run.err;
  // Counts the bytes below 0x20. The test for c >= 0 keeps bytes above 0x7f out of the count where
  // char is signed. The one byte left is the line break at the end of the message.
  EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(), [](char c) { return c >= 0 && c < 0x20; }), 1)
      << "only the line end";
}

// ---- tag names ----

std::vector<nlohmann::json> JsonRecords(const std::string& out) {
  // Unlike EffectRecords, this keeps a value for every line, also a discarded one for a malformed
  // line. Positions and counts in the result therefore match the lines of the output.
  std::vector<nlohmann::json> records;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) records.push_back(nlohmann::json::parse(line, nullptr, false));
  return records;
}

// The records of kind, in order.
std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& records, const std::string& kind) {
  std::vector<nlohmann::json> matching;
  for (const nlohmann::json& record : records) {
    // The check for an object has to come first, because value() throws on anything else, for
    // instance on the discarded values that JsonRecords keeps.
    if (record.is_object() && record.value("kind", "") == kind) matching.push_back(record);
  }
  return matching;
}

constexpr const char* kTwoFrames =
    "load\nmessage 1\nstart\ndocument Scene\nrate 25\nobject Cube\nobject Lamp\ntag blink Cube\n"
    "set blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\n";

// A tag saved with the document comes back under its name: pressed, shown in
// a panel and in state, in the opened document and not in the original.
TEST(CliTagNamesTest, TagsOfAnOpenedDocumentAnswerToTheirSavedNames) {
  // Saves and opens within one run, since a relative path lasts only as long as the run's folder.
  // After the open the new document is the current one, so the same name blink first means the
  // loaded tag and, after "document Scene", the original.
  const HostRun run =
      RunHost("--json -", std::string(kTwoFrames) +
                              "save kept.ksdf\nopen kept.ksdf Reopened\ntags\n"
                              "set blink KESTROVE_FRAME 20\npress blink KESTROVE_ADD_FRAME\n"
                              "panel blink KESTROVE_FRAME\nstate blink\ndocument Scene\nstate blink\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> records = JsonRecords(run.out);
  const std::vector<nlohmann::json> lists = OfKind(records, "tag_list");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], (nlohmann::json{{"kind", "tag_list"},
                                      {"document", "Reopened"},
                                      {"tags", {{{"name", "blink"}, {"object", "Cube"}}}}}));
  const std::vector<nlohmann::json> panels = OfKind(records, "panel");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]["tag"], "blink");
  EXPECT_EQ(panels[0]["built"], true);
  // The press in the opened document marks its tag, not the original's.
  const std::vector<nlohmann::json> marks = OfKind(records, "dirty");
  // The first mark comes from the press in kTwoFrames, the second from the press after the open.
  // Only the document tells them apart, as both tags are called blink.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1]["node"], "blink");
  EXPECT_EQ(marks[1]["document"], "Reopened");
  // The opened one holds both frames, the original only its own.
  const std::vector<nlohmann::json> states = OfKind(records, "tag_state");
  ASSERT_EQ(states.size(), 2u);
  // Picks the value of KESTROVE_FRAME out of a tag_state record, or gives null when the tag holds
  // no such parameter. It is the value of the Frame field, not the length of a list.
  const auto frame_list_size = [](const nlohmann::json& state) {
    for (const nlohmann::json& parameter : state["parameters"]) {
      if (parameter["symbol"] == "KESTROVE_FRAME") return parameter["value"];
    }
    return nlohmann::json();
  };
  // The 20 was set while Reopened was current, and the original still has its 10. An edit of the
  // loaded tag must not reach the tag it was saved from.
  EXPECT_EQ(frame_list_size(states[0]), 20);
  EXPECT_EQ(frame_list_size(states[1]), 10);
}

// The lines that make or copy tags, and the names that have to come out. The test adds the final
// "tags" line itself, so the script holds only the steps before it.
struct NamingCase {
  const char* name;
  std::string script;  // after kTwoFrames, ending in 'tags'
  std::string tags;    // what 'tags' prints
};

void PrintTo(const NamingCase& naming, std::ostream* os) {
  *os << naming.name;
}

class TagNamingTest : public testing::TestWithParam<NamingCase> {};

TEST_P(TagNamingTest, EveryTagHasANameOfItsOwn) {
  const HostRun run = RunHost("-", std::string(kTwoFrames) + GetParam().script + "tags\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The echo is 7 characters long with its line break, so the listing starts at listed + 7. The
  // line break in the search text also makes sure that nothing else stands beside the echo.
  const size_t listed = run.out.find("> tags\n");
  ASSERT_NE(listed, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(listed + 7, GetParam().tags.size()), GetParam().tags) << run.out;
}

// A copy takes its original's name with the first free number from 1 on. When the script has
// already used blink.1, the copy becomes blink.2. The copy of blink.1 is blink.1.1, because the
// number is added to the whole name and not counted up. Names are free again in another document.
INSTANTIATE_TEST_SUITE_P(
    Copies, TagNamingTest,
    testing::Values(NamingCase{"DuplicateNumbersTheCopy", "duplicate Cube Twin\n",
                               "  blink on Cube\n  blink.1 on Twin\n"},
                    NamingCase{"NumbersCountOn", "duplicate Cube Twin\nduplicate Cube Triplet\n",
                               "  blink on Cube\n  blink.1 on Twin\n  blink.2 on Triplet\n"},
                    // A name the script took itself is skipped.
                    NamingCase{"TakenNumberIsSkipped", "tag blink.1 Lamp\nduplicate Cube Twin\n",
                               "  blink on Cube\n  blink.1 on Lamp\n  blink.2 on Twin\n"},
                    NamingCase{"CopyOfACopy", "duplicate Cube Twin\nduplicate Twin Triplet\n",
                               "  blink on Cube\n  blink.1 on Twin\n  blink.1.1 on Triplet\n"},
                    // Two tags on one object: each copy is numbered after its own tag.
                    NamingCase{"EachTagOfTheObject", "tag wink Cube\nduplicate Cube Twin\n",
                               "  blink on Cube\n  wink on Cube\n  blink.1 on Twin\n  wink.1 on Twin\n"},
                    NamingCase{"NamesAreTheDocuments", "document Other\nobject Cube\ntag blink Cube\n",
                               "  blink on Cube\n"},
                    NamingCase{"NoTag", "document Empty\n", "  no tag in Empty\n"}),
    [](const testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// Files made by hand or by other tools may give tags one name, or none (the
// plug-in's name then): the second and later of a name are reached as its copies.
TEST(CliTagNamesTest, TagsThatShareANameInAFileAreNumbered) {
  hostsim::DocumentRecord record;
  record.name = "Old";
  hostsim::ObjectRecord& object = record.objects.emplace_back();
  object.name = "Cube";
  // Three tags on one object, two called Kestrove and, after the next line, one without a name. No
  // script could make this, since "tag" refuses both a taken and an empty name.
  for (int tag = 0; tag < 3; ++tag) object.tags.push_back({KESTROVE_PLUGIN_ID, "Kestrove", {}, {}, 0, 0});
  object.tags.back().name = "";
  const fs::path file = fs::temp_directory_path() / ("kestrove-old-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The press uses a name that is not in the file. It only works if the number given on loading is
  // a real name for the actions and not just a label in the listing.
  const HostRun run = RunHost("-", "load\nmessage 1\nstart\nopen " + file.string() +
                                       " Old\ntags\npress Kestrove.1 KESTROVE_ADD_FRAME\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("> tags\n  Kestrove on Cube\n  Kestrove.1 on Cube\n  Kestrove.2 on Cube\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("dirty Kestrove.1 flags 64"), std::string::npos) << run.out;
}

// Objects of a file made by hand or by another tool, each with its tags.
struct FileObject {
  // May be empty or repeated, which is the point of these cases.
  std::string name;
  std::vector<std::string> tags;
};

// Objects as a file may hold them, and the names they are listed under once the file is open. The
// test appends the "tags" line to the script.
struct FileNamesCase {
  const char* name;
  std::vector<FileObject> objects;
  std::string script;  // after the open, ending in 'tags'
  std::string tags;    // what 'tags' prints
};

void PrintTo(const FileNamesCase& naming, std::ostream* os) {
  *os << naming.name;
}

class FileNamesTest : public testing::TestWithParam<FileNamesCase> {};

// A loaded document holds what a script could make: an object or tag whose
// name the file repeats, or leaves empty, gets a numbered one, and every
// name the file gives another stays as it is.
TEST_P(FileNamesTest, EveryObjectAndTagOfAFileCanBeReached) {
  hostsim::DocumentRecord record;
  record.name = "Old";
  for (const FileObject& object : GetParam().objects) {
    hostsim::ObjectRecord& out = record.objects.emplace_back();
    out.name = object.name;
    for (const std::string& tag : object.tags) out.tags.push_back({KESTROVE_PLUGIN_ID, tag, {}, {}, 0, 0});
  }
  const fs::path file = fs::temp_directory_path() / ("kestrove-names-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The case's own lines run after the open, so they already have to use the names that loading
  // gave, such as Lamp.2 or blink.2.
  const HostRun run = RunHost("-", "launch\nopen " + file.string() + " Old\n" + GetParam().script + "tags\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
  // Searches from the end, because the listing to check is the one made by the last line of the
  // script.
  const size_t listed = run.out.rfind("> tags\n");
  ASSERT_NE(listed, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(listed + 7, GetParam().tags.size()), GetParam().tags) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileNamesTest,
    testing::Values(FileNamesCase{"ObjectsOfOneName",
                                  {{"Lamp", {"a"}}, {"Lamp", {"b"}}, {"Lamp", {"c"}}},
                                  "tag d Lamp.2\n",
                                  "  a on Lamp\n  b on Lamp.1\n  c on Lamp.2\n  d on Lamp.2\n"},
                    // Lamp.1 is the file's own: the repeated Lamp before it takes the next number.
                    FileNamesCase{"ANumberedNameOfTheFileStays",
                                  {{"Lamp", {"a"}}, {"Lamp", {"b"}}, {"Lamp.1", {"c"}}},
                                  "",
                                  "  a on Lamp\n  b on Lamp.2\n  c on Lamp.1\n"},
                    FileNamesCase{"EmptyObjectNames",
                                  {{"", {"a"}}, {"Unnamed.1", {"b"}}, {"", {"c"}}},
                                  "tag d Unnamed.3\n",
                                  "  a on Unnamed.2\n  b on Unnamed.1\n  c on Unnamed.3\n  d on Unnamed.3\n"},
                    FileNamesCase{"TagsOfOneNameBesideANumberedOne",
                                  {{"Cube", {"blink", "blink", "blink.1"}}},
                                  "press blink.2 KESTROVE_ADD_FRAME\n",
                                  "  blink on Cube\n  blink.2 on Cube\n  blink.1 on Cube\n"},
                    FileNamesCase{"NamesAlreadyNumberedStay",
                                  {{"Cube", {"blink", "blink.1"}}, {"Cube.1", {"blink.2"}}},
                                  "",
                                  "  blink on Cube\n  blink.1 on Cube\n  blink.2 on Cube.1\n"},
                    // The copies are numbered among the names the open gave.
                    FileNamesCase{
                        "DuplicateAfterTheNumbering",
                        {{"Cube", {"blink", "blink"}}},
                        "duplicate Cube Twin\n",
                        "  blink on Cube\n  blink.1 on Cube\n  blink.2 on Twin\n  blink.1.1 on Twin\n"}),
    [](const testing::TestParamInfo<FileNamesCase>& info) { return std::string(info.param.name); });

// A renamed object's tracks go by its new name: what is done to them says so.
TEST(CliTagNamesTest, TheTracksOfANumberedObjectGoByItsName) {
  hostsim::DocumentRecord record;
  record.name = "Old";
  // Makes two objects that are both called Lamp, each with its own track and its own tag. The
  // tags' names differ, so "bake b" can only mean the second object, which is loaded as Lamp.1.
  for (const char* tag : {"a", "b"}) {
    hostsim::ObjectRecord& object = record.objects.emplace_back();
    object.name = "Lamp";
    hostsim::TrackRecord& track = object.tracks.emplace_back();
    track.parameter = {{HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0}};
    // One key at time 0 with value 1, so the expected line for the track is "0/1 (frame 0) = 1
    // (hidden)".
    track.keys = {{HostTime{0, 1}, true, 1}};
    object.tags.push_back({KESTROVE_PLUGIN_ID, tag, {}, {}, 0, 0});
  }
  const fs::path file = fs::temp_directory_path() / ("kestrove-tracks-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const HostRun run = RunHost("-", "launch\nopen " + file.string() + " Old\ntracks Lamp.1\nbake b\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
  // The first line is what "tracks" reads from the loaded track. The second comes from the bake,
  // which removes the old track before it writes its own, and this effect too must carry the new
  // name.
  for (const char* line : {"  Lamp.1 901: 0/1 (frame 0) = 1 (hidden)\n", "track Lamp.1 901 removed"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  // The first object kept the plain name. A removal reported under it would mean that the bake
  // worked on the wrong object or that the track still went by the name in the file.
  EXPECT_EQ(run.out.find("track Lamp 901 removed"), std::string::npos) << run.out;
}

// Effects name the tag and, when it is not the current one, the document.
TEST(CliTagNamesTest, EffectsTellTwoTagsAndARenderCopyApart) {
  const std::string script = std::string(kTwoFrames) +
                             "tag wink Lamp\npress wink KESTROVE_ADD_FRAME\npress blink KESTROVE_ADD_FRAME\n"
                             "render 0 3\n";
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  // An effect is shown before the echo of the next action, so searching for both together ties
  // each mark to its own press. No document is named, as Scene is the current one.
  EXPECT_NE(text.out.find("dirty wink flags 64\n> press blink"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("dirty blink flags 64\n> render"), std::string::npos) << text.out;
  // Four per frame, and the ten each copied tag's init writes.
  EXPECT_NE(text.out.find("36 parameter writes in Scene (render), drawn in the timeline"), std::string::npos)
      << text.out;

  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> records = JsonRecords(json.out);
  std::vector<std::string> writers;
  bool rendering = false;
  size_t render_writes = 0;
  for (const nlohmann::json& record : records) {
    // An action's record comes before its effects, so this flag is true from the render's record
    // until another action follows. Marks made inside the render are thus kept out of the list of
    // writers.
    if (record["kind"] == "action") rendering = record["text"] == "render 0 3";
    if (record["kind"] == "dirty" && !rendering) writers.push_back(record["node"]);
    if (record["kind"] == "parameter_write" && rendering) {
      EXPECT_EQ(record["document"], "Scene (render)") << record;
      ++render_writes;
    }
  }
  // The first blink is the press that kTwoFrames ends with; wink and the second blink are the two
  // presses of this script.
  EXPECT_EQ(writers, (std::vector<std::string>{"blink", "wink", "blink"}));
  // 0 to 3 is 4 frames with 4 writes each, which makes 16, and the two copied tags add 10 each
  // from their init: 16 + 20 = 36, the number the text output gives as well.
  EXPECT_EQ(render_writes, 36u);
}

TEST(CliOutputTest, ModesAndKeyFramesAreNamed) {
  // Frame 12 lies past the only listed frame, 10, so both objects are hidden in editor and render
  // when the state is shown. The rate changes after the bake, so the same keys are printed at 25
  // and then at 30 frames a second.
  const HostRun run = RunHost("-", std::string(kTwoFrames) +
                                       "include-set blink Lamp\nframe 12\nevaluate\nstate blink\nbake blink\n"
                                       "rate 30\ntracks Cube\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Keys keep their time and not their frame. The key at 2/5 of a second is frame 10 at 25 frames
  // a second (2/5 x 25) and frame 12 at 30 (2/5 x 30). The wrapped half of a track line starts
  // after 40 blanks, two more than the effects column.
  const std::vector<std::string> lines = {
      "write Cube 901 = 1 (hidden) (set_parameter)", "write Lamp 902 = 1 (hidden) (set_parameter)",
      "  blink on Cube: editor hidden, render hidden\n    follower Lamp: editor hidden, render hidden\n",
      // The keys go on in a line of their own when the first is full.
      "track Cube 901 inserted: 0/1 (frame 0) = 0 (shown),\n" + std::string(40, ' ') +
          "2/5 (frame 10) = 1 (hidden)\n",
      // At 30 fps the keys set at 25 fall between frames.
      "  Cube 901: 0/1 (frame 0) = 0 (shown), 2/5 (frame 12) = 1 (hidden)\n"};
  for (const std::string& line : lines) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// ---- the include list an edit works on ----

// By default the Objects list; --list names another, by its symbol or id.
// state tells the lists apart: the Objects list's objects are followers, the
// Opposite list's are opposite, each without the deleted ones.
using Names = std::vector<std::string>;

// A list that is missing and a list that is empty are different results here, which is why the
// expected lists are optional: std::nullopt means that the tag holds no such list, Names{} that it
// holds an empty one.
struct IncludeListEdit {
  const char* name;
  // Script lines that run after kStarted and after the objects Lamp and Fan have been made. The
  // test puts "state blink" behind them.
  std::string edits;
  // As the tag's container holds them; none when it holds no such list.
  std::optional<Names> objects_list;
  std::optional<Names> opposite_list;
  // Not optional, because a state record always has this field. It is empty when the Objects list
  // is missing as well as when none of its objects is left.
  Names followers;
  std::optional<Names> opposite;  // state's "opposite", shown when the tag holds the list
};

void PrintTo(const IncludeListEdit& edit, std::ostream* os) {
  *os << edit.name;
}

class IncludeListEditTest : public testing::TestWithParam<IncludeListEdit> {};

// Looks the list up by its parameter id: 1020 is the Objects list, 1032 the Opposite list. Deleted
// objects are still in here as "(deleted)", in contrast to the lists of followers and opposite
// objects.
std::optional<Names> ContainerList(const nlohmann::json& state, int32_t id) {
  for (const nlohmann::json& parameter : state["parameters"]) {
    if (parameter["id"] == id) return parameter["objects"].get<Names>();
  }
  return std::nullopt;
}

// Takes the names in order and checks on the way that each entry has whole numbers for both modes.
// The check does not end the test, so a bad entry is reported along with any wrong name.
Names ObjectsOf(const nlohmann::json& modes) {
  Names names;
  for (const nlohmann::json& object : modes) {
    EXPECT_TRUE(object["editor"].is_number_integer() && object["render"].is_number_integer()) << object;
    names.push_back(object["object"]);
  }
  return names;
}

TEST_P(IncludeListEditTest, EditsTheListItNamesAndStateShowsEachApart) {
  const IncludeListEdit& edit = GetParam();
  const std::string script =
      std::string(kStarted) + "object Lamp\nobject Fan\n" + edit.edits + "state blink\n";
  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> states = OfKind(JsonRecords(json.out), "tag_state");
  ASSERT_EQ(states.size(), 1u);
  const nlohmann::json& state = states[0];
  EXPECT_EQ(ContainerList(state, 1020), edit.objects_list);
  EXPECT_EQ(ContainerList(state, 1032), edit.opposite_list);
  EXPECT_EQ(ObjectsOf(state["followers"]), edit.followers);
  // Fatal, because reading a missing key of a constant JSON object is undefined. The two sides
  // must agree on whether the field is there before it is read.
  ASSERT_EQ(state.contains("opposite"), edit.opposite.has_value()) << state;
  if (edit.opposite) {
    EXPECT_EQ(ObjectsOf(state["opposite"]), *edit.opposite);
  }

  // The text form: followers, then opposite objects, under the tag's line.
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  // Built from the same expected names as the JSON check, so the two forms cannot drift apart. The
  // modes are "default" throughout because the script never evaluates a frame.
  std::string expected;
  for (const std::string& name : edit.followers)
    expected += "    follower " + name + ": editor default, render default\n";
  for (const std::string& name : edit.opposite.value_or(Names{}))
    expected += "    opposite " + name + ": editor default, render default\n";
  const size_t state_line = text.out.find("  blink on Cube: editor default, render default\n");
  ASSERT_NE(state_line, std::string::npos) << text.out;
  // The position just after the line break that ends the tag's own line, where the first follower
  // or opposite object has to begin.
  const size_t listed = text.out.find('\n', state_line) + 1;
  EXPECT_EQ(text.out.substr(listed, expected.size()), expected) << text.out;
  // Right behind the last expected entry the parameters must start, with id 1008 in a text of 9
  // characters. This is what catches an entry too many, for example a deleted object that is still
  // shown.
  EXPECT_EQ(text.out.compare(listed + expected.size(), 9, "    1008 "), 0) << text.out;
}

// AddAndRemoveOnEachList, step by step: the Objects list goes from Lamp to Lamp and Fan to Fan,
// the Opposite list from Fan to Fan and Lamp to Lamp. In the last case the deleted Fan keeps its
// place in both stored lists as "(deleted)", second in one and first in the other, but is missing
// from what state shows as followers and opposite.
INSTANTIATE_TEST_SUITE_P(
    Lists, IncludeListEditTest,
    testing::Values(
        IncludeListEdit{"DefaultIsTheObjectsList",
                        "include-set blink Lamp Fan\n",
                        Names{"Lamp", "Fan"},
                        std::nullopt,
                        {"Lamp", "Fan"},
                        std::nullopt},
        IncludeListEdit{"ObjectsBySymbol",
                        "include-set --list KESTROVE_OBJECTS blink Fan\n",
                        Names{"Fan"},
                        std::nullopt,
                        {"Fan"},
                        std::nullopt},
        IncludeListEdit{"OppositeBySymbol",
                        "include-set --list KESTROVE_OPPOSITE blink Lamp Fan\n",
                        std::nullopt,
                        Names{"Lamp", "Fan"},
                        {},
                        Names{"Lamp", "Fan"}},
        IncludeListEdit{"OppositeById",
                        "include-set --list 1032 blink Fan\n",
                        std::nullopt,
                        Names{"Fan"},
                        {},
                        Names{"Fan"}},
        IncludeListEdit{"AnEmptyOppositeList",
                        "include-set --list KESTROVE_OPPOSITE blink\n",
                        std::nullopt,
                        Names{},
                        {},
                        Names{}},
        // Each edit leaves the other list as it is; an object may be in both.
        IncludeListEdit{"AddAndRemoveOnEachList",
                        "include-set blink Lamp\ninclude-add --list KESTROVE_OPPOSITE blink Fan\n"
                        "include-add --list 1032 blink Lamp\ninclude-add blink Fan\n"
                        "include-remove --list 1032 blink Fan\ninclude-remove blink Lamp\n",
                        Names{"Fan"},
                        Names{"Lamp"},
                        {"Fan"},
                        Names{"Lamp"}},
        IncludeListEdit{"DropTheOppositeList",
                        "include-set blink Lamp\ninclude-set --list 1032 blink Fan\n"
                        "include-drop --list KESTROVE_OPPOSITE blink\n",
                        Names{"Lamp"},
                        std::nullopt,
                        {"Lamp"},
                        std::nullopt},
        IncludeListEdit{"DropTheObjectsList",
                        "include-set blink Lamp\ninclude-set --list 1032 blink Fan\ninclude-drop blink\n",
                        std::nullopt,
                        Names{"Fan"},
                        {},
                        Names{"Fan"}},
        IncludeListEdit{"DeletedObjectIsNotShown",
                        "include-set blink Lamp Fan\ninclude-set --list KESTROVE_OPPOSITE blink Fan Lamp\n"
                        "delete-object Fan\n",
                        Names{"Lamp", "(deleted)"},
                        Names{"(deleted)", "Lamp"},
                        {"Lamp"},
                        Names{"Lamp"}}),
    [](const testing::TestParamInfo<IncludeListEdit>& info) { return std::string(info.param.name); });

// ---- JSON records ----

enum class Type { kString, kInteger, kNumber, kBoolean, kArray, kObject, kIntegerOrNull, kAny };

// kInteger accepts only whole numbers and so refuses 5.0, while kNumber takes either kind.
// kIntegerOrNull is for a field that has to be there but may say "none", such as stopped_at_line.
bool HasType(const nlohmann::json& value, Type type) {
  switch (type) {
    case Type::kString:
      return value.is_string();
    case Type::kInteger:
      return value.is_number_integer();
    case Type::kNumber:
      return value.is_number();
    case Type::kBoolean:
      return value.is_boolean();
    case Type::kArray:
      return value.is_array();
    case Type::kObject:
      return value.is_object();
    case Type::kIntegerOrNull:
      return value.is_number_integer() || value.is_null();
    // Puts no limit on the value, but the field still has to be present: ExpectFields checks that
    // before it asks for the type.
    case Type::kAny:
      return true;
  }
  return false;
}

using Schema = std::vector<std::pair<std::string, Type>>;

// Every kind of record with the fields it always has; the table of docs/scripts.md.
const std::map<std::string, Schema>& Schemas() {
  // Lists the fields a record must have; further ones are allowed, such as init_on_open on some
  // parameter writes or slice_starts on a timeline row. A new kind of record needs an entry here
  // and a script in kEveryKind that produces it, or EveryRecordHasTheFieldsOfItsKind fails.
  static const std::map<std::string, Schema> schemas = {
      {"action", {{"line", Type::kInteger}, {"text", Type::kString}}},
      {"answer", {{"of", Type::kString}, {"value", Type::kInteger}}},
      {"frame", {{"frame", Type::kInteger}, {"document", Type::kString}, {"effects", Type::kInteger}}},
      {"tag_state",
       {{"tag", Type::kString},
        {"parameters", Type::kArray},
        {"followers", Type::kArray},
        {"frames", Type::kArray}}},
      {"tag_list", {{"document", Type::kString}, {"tags", Type::kArray}}},
      {"frame_list", {{"tag", Type::kString}, {"frames", Type::kArray}}},
      {"panel",
       {{"tag", Type::kString},
        {"built", Type::kBoolean},
        {"answer", Type::kInteger},
        {"flags", Type::kInteger}}},
      {"panel_parameter",
       {{"id", Type::kInteger},
        {"symbol", Type::kString},
        {"label", Type::kAny},
        {"type", Type::kString},
        {"group", Type::kString}}},
      {"timeline_row",
       {{"object", Type::kString},
        {"id", Type::kInteger},
        {"first_frame", Type::kInteger},
        {"modes", Type::kArray}}},
      {"object_track",
       {{"object", Type::kString},
        {"id", Type::kInteger},
        {"has_curve", Type::kBoolean},
        {"keys", Type::kArray}}},
      {"help", {{"text", Type::kString}}},
      {"error", {{"line", Type::kInteger}, {"action", Type::kString}, {"message", Type::kString}}},
      {"end", {{"exit_status", Type::kInteger}, {"stopped_at_line", Type::kIntegerOrNull}}},
      // The host's effects.
      {"console", {{"text", Type::kString}}},
      {"parameter_write",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"value", Type::kAny},
        {"route", Type::kString},
        {"document", Type::kString}}},
      {"dirty", {{"node", Type::kString}, {"flags", Type::kInteger}, {"document", Type::kString}}},
      {"critical", {{"text", Type::kString}, {"file", Type::kString}, {"line", Type::kInteger}}},
      {"host_message", {{"text", Type::kString}}},
      {"track",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"action", Type::kString},
        {"document", Type::kString}}},
      {"key",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"action", Type::kString},
        {"time", Type::kObject},
        {"value", Type::kAny}}},
      {"registration",
       {{"id", Type::kInteger},
        {"name", Type::kString},
        {"accepted", Type::kBoolean},
        {"reason", Type::kString}}},
      {"allocation_failure", {{"size", Type::kInteger}, {"file", Type::kString}, {"line", Type::kInteger}}},
      {"fault", {{"point", Type::kString}, {"call", Type::kInteger}}},
      {"resource_freed", {{"value", Type::kInteger}}},
      {"breach", {{"text", Type::kString}}},
  };
  return schemas;
}

// Fields of the end record when the run got to its end report.
const Schema kEndReport = {{"clean", Type::kBoolean},
                           {"live_blocks", Type::kArray},
                           {"host_objects", Type::kObject},
                           {"breaches", Type::kInteger}};

// contains() guards the lookup behind it, because [] on a constant JSON object with a missing key
// is undefined. A missing field is thus reported as a failure with its name and the whole record.
void ExpectFields(const nlohmann::json& record, const Schema& schema) {
  for (const auto& [field, type] : schema) {
    EXPECT_TRUE(record.contains(field) && HasType(record[field], type)) << field << " in " << record;
  }
}

// Scripts that together make every kind of record.
const char* const kEveryKind[] = {
    // Frames, states, panels, tracks, help, a host message, faults and the clean end.
    ("load\nmessage 1\nstart\ndocument Scene\nrate 25\nobject Cube\nobject Lamp\ntag blink Cube\n"
     "include-set blink Lamp\nset blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\n"
     "tags\nstate blink\nframes blink\npanel blink\nplay 0 12\nrender 0 12 5\nfault track_allocate 1\n"
     "bake blink\nbake blink\ntracks Cube\n"
     "help play\nopen /nonexistent/kestrove.ksdf Missing\n"),
    // An allocation that fails and breaches of the lifecycle.
    ("load\nmessage 1\nstart\ndocument Scene\nobject Cube\ntag blink Cube\nfault allocation 1\n"
     "press blink KESTROVE_ADD_FRAME\ndelete-tag blink\nend\nend\n"),
    // A bad line: its error, and the end of a run it stopped.
    "document Scene\nplay 0\n",
};

// Checks in both directions: each record that the scripts produce must be of a listed kind with
// its fields, and each listed kind must have been produced at least once.
TEST(CliJsonTest, EveryRecordHasTheFieldsOfItsKind) {
  std::set<std::string> seen;
  for (const char* script : kEveryKind) {
    const HostRun run = RunHost("--json -", script);
    const std::vector<nlohmann::json> records = JsonRecords(run.out);
    ASSERT_FALSE(records.empty()) << script;
    for (const nlohmann::json& record : records) {
      ASSERT_TRUE(record.is_object() && record.contains("kind") && record["kind"].is_string()) << record;
      const std::string kind = record["kind"];
      seen.insert(kind);
      const auto schema = Schemas().find(kind);
      // Fatal, since the next line reads the entry through the iterator, which must not be the end
      // of the map.
      ASSERT_NE(schema, Schemas().end()) << "undocumented kind " << kind;
      ExpectFields(record, schema->second);
    }
    // The last record ends the run; its report when it got to one.
    const nlohmann::json& end = records.back();
    EXPECT_EQ(end["kind"], "end") << script;
    // The number in the record must be the status the process really ended with, so a reader of
    // the JSON does not have to look at the exit code as well.
    EXPECT_EQ(end["exit_status"], run.status) << script;
    // null means that no line stopped the run and that it got to its report. A stopped run ends
    // with a record that lacks these fields, as the bad line test shows exactly.
    if (end["stopped_at_line"].is_null()) ExpectFields(end, kEndReport);
  }
  std::set<std::string> every;
  for (const auto& [kind, schema] : Schemas()) every.insert(kind);
  // Only a broken invariant of the plug-in records a critical.
  every.erase("critical");
  // Comparing the two sets names any kind that no script produced. An unlisted kind has already
  // failed in the loop above.
  EXPECT_EQ(seen, every);
}

// Each kind of effect in its one line for people and its one JSON record,
// shown in document "Scene".
struct EffectForms {
  const char* name;
  hostsim::Effect effect;
  std::string text;
  std::string json;
};

void PrintTo(const EffectForms& forms, std::ostream* os) {
  *os << forms.name;
}

class EffectFormsTest : public testing::TestWithParam<EffectForms> {};

TEST_P(EffectFormsTest, TextAndJsonShowEveryField) {
  kestrove_cli::EffectLines lines;
  // Add collects the text lines and Take hands them out for the document that is current. Passing
  // "Scene" is why most cases show no document, while the mark made in "Other" ends with "in
  // Other". The JSON form does not depend on the current document.
  lines.Add(GetParam().effect, kestrove_cli::EffectOrigin::kAction);
  EXPECT_EQ(lines.Take("Scene"), std::vector<std::string>{GetParam().text});
  EXPECT_EQ(kestrove_cli::EffectJson(GetParam().effect), GetParam().json);
}

// The JSON fields stand in alphabetical order because the library keeps an object's keys sorted,
// so the expected texts have to follow that order and not the order of the struct. Modes get a
// word, as in "1 (hidden)" for 902, whereas the plain value 5 of parameter 1001 gets none. A time
// of 2/5 at a rate of 25 is shown as frame 10.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectFormsTest,
    testing::Values(
        EffectForms{"Console", hostsim::ConsoleLine{"-9223372036854775808"}, "console: -9223372036854775808",
                    R"({"kind":"console","text":"-9223372036854775808"})"},
        EffectForms{
            "Write", hostsim::ParameterWrite{"Cube", "Scene", 902, 1, hostsim::WriteRoute::kSetParameter},
            "write Cube 902 = 1 (hidden) (set_parameter)",
            R"({"document":"Scene","id":902,"kind":"parameter_write","node":"Cube","route":"set_parameter",)"
            R"("value":1})"},
        EffectForms{
            "WriteOfAContainer",
            hostsim::ParameterWrite{"blink", "Scene", 1001, 5, hostsim::WriteRoute::kContainer},
            "write blink 1001 = 5 (container)",
            R"({"document":"Scene","id":1001,"kind":"parameter_write","node":"blink","route":"container",)"
            R"("value":5})"},
        EffectForms{"DirtyInAnotherDocument", hostsim::DirtyMark{"blink", "Other", 64},
                    "dirty blink flags 64 in Other",
                    R"({"document":"Other","flags":64,"kind":"dirty","node":"blink"})"},
        EffectForms{"Critical", hostsim::Critical{"Stop", "time_value.cpp", 12},
                    "critical: Stop at time_value.cpp:12",
                    R"({"file":"time_value.cpp","kind":"critical","line":12,"text":"Stop"})"},
        EffectForms{"HostMessage", hostsim::HostMessage{"no such tag"}, "host: no such tag",
                    R"({"kind":"host_message","text":"no such tag"})"},
        EffectForms{"TrackRemoved",
                    hostsim::TrackChange{"Cube", "Scene", 25, 901, hostsim::TrackAction::kRemoved},
                    "track Cube 901 removed",
                    R"({"action":"removed","document":"Scene","id":901,"kind":"track","node":"Cube"})"},
        EffectForms{
            "KeyWithoutValue",
            hostsim::KeyChange{"Cube", "Scene", 25, 901, HostTime{2, 5}, {}, hostsim::KeyAction::kAdded},
            "keys Cube 901: 2/5 (frame 10) (no value)",
            R"({"action":"added","document":"Scene","id":901,"kind":"key","node":"Cube",)"
            R"("time":{"denominator":5.0,"numerator":2.0},"value":null})"},
        EffectForms{
            "KeyValueSet",
            hostsim::KeyChange{"Cube", "Scene", 25, 901, HostTime{2, 5}, 0, hostsim::KeyAction::kValueSet},
            "keys Cube 901: 2/5 (frame 10) value set = 0 (shown)",
            R"({"action":"value set","document":"Scene","id":901,"kind":"key","node":"Cube",)"
            R"("time":{"denominator":5.0,"numerator":2.0},"value":0})"},
        EffectForms{"RegistrationRefused",
                    hostsim::Registration{1000001, "Probe", false, "id already registered"},
                    "registration refused 1000001 \"Probe\": id already registered",
                    R"({"accepted":false,"id":1000001,"kind":"registration","name":"Probe",)"
                    R"("reason":"id already registered"})"},
        EffectForms{"AllocationFailure", hostsim::AllocationFailure{16, "frame_list.cpp", 3},
                    "allocation failed: 16 bytes at frame_list.cpp:3",
                    R"({"file":"frame_list.cpp","kind":"allocation_failure","line":3,"size":16})"},
        EffectForms{"Fault", hostsim::FaultInjected{hostsim::FaultPoint::kKeyAdd, 2},
                    "fault: key_add call 2 failed", R"({"call":2,"kind":"fault","point":"key_add"})"},
        EffectForms{"ResourceFreed", hostsim::ResourceFreed{1}, "resource freed with 1",
                    R"({"kind":"resource_freed","value":1})"},
        EffectForms{"Breach", hostsim::Breach{"end called twice"}, "BREACH: end called twice",
                    R"({"kind":"breach","text":"end called twice"})"}),
    [](const testing::TestParamInfo<EffectForms>& info) { return std::string(info.param.name); });

TEST(CliJsonTest, BadLineIsAnErrorRecordAndStopsTheRunWithAnEndRecord) {
  const HostRun run = RunHost("--json -", "document Scene\nrate fast\nobject NeverMade\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "line 2: rate: expected a whole number for FPS, got 'fast'\n");
  const std::vector<nlohmann::json> records = JsonRecords(run.out);
  // Two actions, the error and the end. The failing line has its own action record before the
  // error, and the object line after it has left nothing.
  ASSERT_EQ(records.size(), 4u) << run.out;
  EXPECT_EQ(records[2], (nlohmann::json{{"kind", "error"},
                                        {"line", 2},
                                        {"action", "rate"},
                                        {"message", "expected a whole number for FPS, got 'fast'"}}));
  // Equality with these three fields also shows that a stopped run carries none of the fields of
  // the end report.
  EXPECT_EQ(records[3], (nlohmann::json{{"kind", "end"}, {"exit_status", 1}, {"stopped_at_line", 2}}));
}

// An action that evaluates frames, the frames in the order in which they are evaluated, and the
// document their records must name.
struct FramedAction {
  const char* name;
  std::string action;
  std::vector<int> frames;  // in the order evaluated
  std::string document;
};

void PrintTo(const FramedAction& framed, std::ostream* os) {
  *os << framed.name;
}

class FrameRecordTest : public testing::TestWithParam<FramedAction> {};

// Each evaluated frame's record comes first, then exactly the effects it
// counts; a render's frames are its copy's, in the order it renders them.
TEST_P(FrameRecordTest, EachFrameComesBeforeItsEffects) {
  const FramedAction& framed = GetParam();
  // Lamp joins the include list of blink, so each evaluated frame writes to two objects.
  const HostRun run =
      RunHost("--json -", std::string(kTwoFrames) + "include-set blink Lamp\n" + framed.action + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> records = JsonRecords(run.out);
  std::vector<int> frames;
  for (size_t at = 0; at < records.size(); ++at) {
    if (records[at]["kind"] != "frame") continue;
    frames.push_back(records[at]["frame"]);
    EXPECT_EQ(records[at]["document"], framed.document);
    // The record announces how many effects belong to it. They must be exactly the records that
    // follow, which lets a reader split the stream without any end mark.
    const size_t count = records[at]["effects"];
    size_t writes = 0;
    for (size_t effect = at + 1; effect <= at + count; ++effect) {
      // Guards the index in case a record promises more effects than there are lines left. The two
      // checks after it make sure that the announced stretch does not run into the next frame or
      // action.
      ASSERT_LT(effect, records.size());
      ASSERT_NE(records[effect]["kind"], "frame");
      ASSERT_NE(records[effect]["kind"], "action");
      writes += records[effect]["kind"] == "parameter_write" ? 1 : 0;
    }
    // Cube and Lamp, editor and render: written each frame.
    EXPECT_EQ(writes, 4u) << "frame " << records[at]["frame"];
  }
  EXPECT_EQ(frames, framed.frames);
}

// 0 to 4 in slices of 2 gives 0-1, 2-3 and 4. The slices are rendered from the last to the first,
// but the frames inside each run forwards, which gives 4, 2, 3, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Actions, FrameRecordTest,
    testing::Values(FramedAction{"Play", "play 8 11", {8, 9, 10, 11}, "Scene"},
                    FramedAction{"Render", "render 9 11", {9, 10, 11}, "Scene (render)"},
                    FramedAction{"RenderInSlices", "render 0 4 2", {4, 2, 3, 0, 1}, "Scene (render)"}),
    [](const testing::TestParamInfo<FramedAction>& info) { return std::string(info.param.name); });

// ---- memory ----

// Lines from a script, and before each the number of effects the host keeps.
class CountingLines : public kestrove_cli::StreamLines {
 public:
  // Holds the host by reference, so the host, which belongs to the session, has to outlive this
  // object.
  CountingLines(std::istream& input, const hostsim::Host& host) : StreamLines(input), host_(host) {}
  bool Next(std::string* line) override {
    // Taken before the next line is read, at the moment when the line before has been run and
    // shown. The first entry is from before the first line, and the call that finds the end of the
    // input adds one as well.
    kept_.push_back(host_.effects().all().size());
    return StreamLines::Next(line);
  }
  const std::vector<size_t>& kept() const { return kept_; }

 private:
  const hostsim::Host& host_;
  std::vector<size_t> kept_;
};

// The same run is checked with both kinds of output, because showing the effects and letting go of
// them has to work whichever one is used.
struct OutputForm {
  const char* name;
  bool json;
  std::string shown_write;  // how the output shows the plays' writes
};

void PrintTo(const OutputForm& form, std::ostream* os) {
  *os << form.name;
}

class RunMemoryTest : public testing::TestWithParam<OutputForm> {};

// Every effect is shown as the host records it, and then the host holds it
// no more: what a run keeps does not grow with its lines.
TEST_P(RunMemoryTest, HostKeepsNoEffectOfTheLinesBefore) {
  std::ostringstream shown;
  std::ostringstream errors;
  // Declared before the session, which works on a reference to it. Objects are destroyed in
  // reverse order, so the output is still there while the session shuts down.
  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (GetParam().json) {
    output = std::make_unique<kestrove_cli::JsonOutput>(shown);
  } else {
    output = std::make_unique<kestrove_cli::TextOutput>(shown, kestrove_cli::TimelineGlyphs::kAscii,
                                                        /*echo_actions=*/true);
  }
  // Runs inside the test process and not through RunHost, since the number of effects the host
  // holds cannot be seen from outside.
  kestrove_cli::ScriptSession session(*output, KESTROVE_PLUGIN_PATH);
  std::istringstream script(std::string(kTwoFrames) + "include-set blink Lamp\nplay 0 99\nplay 0 99\n");
  CountingLines lines(script, session.host());
  ASSERT_EQ(kestrove_cli::RunActions(lines, session, shown, errors), 0) << errors.str();
  // Two plays of 100 frames, Cube and Lamp, editor and render.
  EXPECT_GE(session.host().effects().Count<hostsim::ParameterWrite>(), 800u);
  EXPECT_NE(shown.str().find(GetParam().shown_write), std::string::npos) << shown.str();
  // Without any entry the comparison below would hold for two empty lists and prove nothing.
  ASSERT_FALSE(lines.kept().empty());
  EXPECT_EQ(lines.kept(), std::vector<size_t>(lines.kept().size(), 0));
  EXPECT_EQ(session.host().effects().all().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RunMemoryTest,
    testing::Values(OutputForm{"Text", false, "> play 0 99                           400 parameter writes"},
                    OutputForm{"Json", true, R"("id":902,"kind":"parameter_write","node":"Lamp")"}),
    [](const testing::TestParamInfo<OutputForm>& info) { return std::string(info.param.name); });

// ---- timelines ----

class WrappedTimelineTest : public testing::TestWithParam<int> {};

// In a pipe no line passes 100 columns; each band of rows has its ruler,
// starting at the band's first frame, and the bands hold every frame once.
TEST_P(WrappedTimelineTest, BandsFitTheWidthEachWithItsRuler) {
  // The number of frames to play. The play runs from 0 to one less, so the number of cells seen so
  // far is also the number of the next band's first frame.
  const int frames = GetParam();
  const HostRun run = RunHost("-", std::string(kTwoFrames) + "play 0 " + std::to_string(frames - 1) + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  size_t bands = 0;
  size_t cube_cells = 0;
  std::string previous;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 100u) << line;
    if (line.starts_with("  switches")) {
      // The ruler above starts with the number of the band's first frame.
      ++bands;
      // The ruler is the line directly above the "switches" row, which is why the loop remembers
      // the previous line. Its leading blanks are skipped to get at the number.
      const std::string ruler = previous.substr(previous.find_first_not_of(' '));
      EXPECT_TRUE(ruler.starts_with(std::to_string(cube_cells) + "-")) << ruler;
    }
    // "  Cube editor" takes 13 characters, so searching from 14 finds the first cell and not a
    // character of the label. Every character from there to the end of the line counts as one
    // frame.
    if (line.starts_with("  Cube editor")) cube_cells += line.size() - line.find_first_of("#.~", 14);
    previous = line;
  }
  // Part of each line goes to the label, so fewer than 100 frames fit in a band. 101 frames need
  // more than 1 band, 1000 frames more than 10.
  EXPECT_GT(bands, static_cast<size_t>(frames) / 100) << run.out;
  // Each band's ruler was compared with the running sum, and this compares the total. Together
  // they show that no frame is lost or repeated where one band ends and the next begins.
  EXPECT_EQ(cube_cells, static_cast<size_t>(frames));
}

INSTANTIATE_TEST_SUITE_P(Frames, WrappedTimelineTest, testing::Values(101, 1000),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Of" + std::to_string(info.param);
                         });

TEST(CliTest, HelpListsEveryActionWithAnExample) {
  const HostRun run = RunHost("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: kestrove-host", 0), 0u);
  // A usage too wide for the column has its example on the line below.
  for (const char* usage :
       {"load [PATH] ", "fault POINT NTH|off [and-later] ", "tag NAME OBJECT ",
        "include-set [--list SYMBOL] TAG [OBJECT...]\n", "play FIRST LAST ", "panel TAG [PARAMETER] "}) {
    // An entry begins a line after two blanks. Most usages here end in a blank, because their
    // description follows on the same line; the one for include-set ends in a line break, because
    // it is too wide for the column.
    EXPECT_NE(run.out.find(std::string("\n  ") + usage), std::string::npos) << usage;
  }
  EXPECT_NE(run.out.find("example: set blink KESTROVE_FRAME 10\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n      example: include-set --list KESTROVE_OPPOSITE blink Lamp Fan\n"),
            std::string::npos);
  std::istringstream lines(run.out);
  // Help is held to 80 columns, narrower than the 100 that the output of a run may use.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CliTest, BadCommandLineIsAUsageError) {
  // Status 2 is kept for a command line that cannot be used and is distinct from the 1 of a script
  // that failed. The cases are an unknown option, two scripts, a script that is not there, --svg
  // without its file, and --svg into a folder that does not exist.
  EXPECT_EQ(RunHost("--colour").status, 2);
  EXPECT_EQ(RunHost("a.kscript b.kscript").status, 2);
  EXPECT_EQ(RunHost("/nonexistent/script.kscript").status, 2);
  EXPECT_EQ(RunHost("--svg").status, 2);
  EXPECT_EQ(RunHost("--svg /nonexistent/folder/timeline.svg -", "quit\n").status, 2);
}

// A path on the command line comes back escaped in the usage error.
TEST(CliTest, UsageErrorEscapesThePathItNames) {
  // The single quotes carry the control bytes through the shell unchanged, so the program gets
  // them in its argument.
  const HostRun run = RunHost("'/nonexistent/\x1b]0;owned\x07.kscript'");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "kestrove-host: cannot read the script '/nonexistent/\\x1b]0;owned\\x07.kscript': No such file or "
      "directory (see --help)\n");
}

// The SVG as a browser reads it: parsed as XML, nothing fetched from elsewhere.
struct SvgPicture {
  // Taken in document order and compared as whole texts by HasText, with entities such as &amp;
  // already turned back into characters.
  std::vector<std::string> texts;          // every <text>, as a reader sees it
  // Filled from each title whose parent is a path. Titles elsewhere in the picture are left out.
  std::vector<std::string> switch_titles;  // the tooltips of the switch marks
  std::vector<std::string> outside_refs;   // references a browser would fetch
  // The namespace and the name of the root element with a blank between them, so one comparison
  // checks both.
  std::string root;
};

// libxml2 returns a copy that the caller owns. The text is moved into a string first and the copy
// then released with xmlFree, the library's own function for it. A null result becomes an empty
// string.
std::string Content(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// Goes along the siblings in the loop and down to the children by recursion. It collects the
// texts, the titles of the switch marks, and everything that would make a browser load or run
// something else.
void Collect(xmlNode* node, SvgPicture* picture) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(node->name);
    if (name == "text") picture->texts.push_back(Content(node));
    if (name == "title" && node->parent != nullptr &&
        std::string("path") == reinterpret_cast<const char*>(node->parent->name))
      picture->switch_titles.push_back(Content(node));
    // These elements are reported whatever they contain, because each can bring in outside content
    // or scripts; for style, a rule could do it. The picture has to do without them.
    if (name == "image" || name == "script" || name == "foreignObject" || name == "style")
      picture->outside_refs.push_back("<" + name + ">");
    for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      // In libxml2 an attribute begins with the same fields as a node and is accepted by
      // xmlNodeGetContent, which is what allows the cast.
      const std::string value = Content(reinterpret_cast<xmlNode*>(attribute));
      const std::string attribute_name = reinterpret_cast<const char*>(attribute->name);
      // "url(#name)" points to something inside the same picture, such as a gradient or a pattern,
      // and is allowed. A url( without # would make a browser fetch a file.
      const bool local_url =
          value.find("url(") == std::string::npos || value.find("url(#") != std::string::npos;
      // The name is compared without its prefix, so xlink:href is covered by "href" as well. Only
      // references that begin with '#' stay inside the picture.
      if ((attribute_name == "href" && !value.starts_with("#")) || !local_url)
        picture->outside_refs.push_back(attribute_name + "=" + value);
    }
    Collect(node->children, picture);
  }
}

// Empty root when the file is not well-formed XML.
SvgPicture ParseSvg(const std::string& bytes) {
  SvgPicture picture;
  // XML_PARSE_NONET keeps the parser itself from going to the network. The other two flags silence
  // its messages, since a failed parse is already visible from the empty root.
  xmlDoc* document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "timeline.svg", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return picture;
  xmlNode* root = xmlDocGetRootElement(document);
  if (root != nullptr && root->ns != nullptr)
    picture.root = std::string(reinterpret_cast<const char*>(root->ns->href)) + " " +
                   reinterpret_cast<const char*>(root->name);
  Collect(root, &picture);
  // Everything in the picture was copied into strings, so nothing points into the tree when it is
  // released.
  xmlFreeDoc(document);
  return picture;
}

bool HasText(const SvgPicture& picture, const std::string& text) {
  return std::find(picture.texts.begin(), picture.texts.end(), text) != picture.texts.end();
}

// The first played frame has no frame before it to differ from: it is a
// switch when a tag lists it or a baked key changes there, not for a start key.
TEST(CliTest, AListedFirstFrameIsMarkedInTheTimelineAndThePicture) {
  // The script plays the same tag from three different first frames and then, after the bake and
  // without the tag, from two. Each play gives one "switches" row to compare.
  const fs::path svg = fs::temp_directory_path() / ("kestrove-first-" + std::to_string(getpid()) + ".svg");
  const std::string script =
      std::string(kStarted) +
      "set blink KESTROVE_FRAME 0\npress blink KESTROVE_ADD_FRAME\n"
      "set blink KESTROVE_FRAME 5\npress blink KESTROVE_ADD_FRAME\n"
      "play 0 9\nplay 5 9\nplay 1 9\nbake blink\ndelete-tag blink\nplay 0 9\nplay 5 9\n";
  const HostRun run = RunHost("--svg '" + svg.string() + "' -", script);
  const std::string bytes = ReadFile(svg);
  fs::remove(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> switch_rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("  switches")) switch_rows.push_back(line);
  // Listed 0 and 5; from 1 the first frame is not listed; the baked start key
  // at 0 holds the start state before the key at frame 0 switches.
  EXPECT_EQ(switch_rows,
            (std::vector<std::string>{"  switches     v    v", "  switches     v", "  switches         v",
                                      "  switches     v    v", "  switches     v"}))
      << run.out;
  const SvgPicture picture = ParseSvg(bytes);
  EXPECT_TRUE(HasText(picture, "switches at frames 0 and 5")) << bytes;
}

// One block per playback, titled with its line; marks at the listed frames.
TEST(CliTest, SvgOfTheDemoIsAWellFormedSelfContainedPicture) {
  const fs::path svg = fs::temp_directory_path() / ("kestrove-demo-" + std::to_string(getpid()) + ".svg");
  const HostRun run =
      RunHost("--svg '" + svg.string() + "' '" + (Examples() / "demo.kscript").string() + "'");
  const std::string bytes = ReadFile(svg);
  fs::remove(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  // Asking for a picture must not change anything in the text output, so the same expected file is
  // used as for the run without --svg.
  EXPECT_EQ(run.out, ReadFile(Examples() / "demo.expected"));  // the text output is unchanged
  EXPECT_EQ(bytes, ReadFile(Examples().parent_path() / "docs" / "demo-timeline.svg"))
      << "the README's picture is out of date: after an intended change, 'bash scripts/update-expected.sh' "
         "makes it again and shows the diff";
  const SvgPicture picture = ParseSvg(bytes);
  ASSERT_EQ(picture.root, "http://www.w3.org/2000/svg svg") << bytes;
  EXPECT_EQ(picture.outside_refs, std::vector<std::string>{});
  for (const char* text : {"line 27: play 0 40", "line 30: render 0 40", "line 35: play 0 40", "Cube", "Lamp",
                           "editor", "render", "shown", "hidden", "switches at frames 10, 20 and 30"}) {
    EXPECT_TRUE(HasText(picture, text)) << text;
  }
  // Three playbacks with the marks 10, 20 and 30 give nine titles in order. The first entry,
  // "switch" without a frame, belongs to none of them.
  EXPECT_EQ(
      picture.switch_titles,
      (std::vector<std::string>{"switch", "switch at frame 10", "switch at frame 20", "switch at frame 30",
                                "switch at frame 10", "switch at frame 20", "switch at frame 30",
                                "switch at frame 10", "switch at frame 20", "switch at frame 30"}));
}

// Names come from the script: markup in them stays text, and bytes that are
// not UTF-8 do not make the file unreadable.
TEST(CliTest, SvgEscapesNamesFromTheScript) {
  const fs::path svg = fs::temp_directory_path() / ("kestrove-names-" + std::to_string(getpid()) + ".svg");
  // The name has '&' and '<', which would break the XML if written as they are, and a byte that is
  // not valid UTF-8, which would make the parser reject the whole file.
  const HostRun run = RunHost("--svg '" + svg.string() + "' -",
                              std::string(kStarted) + "object \"R&D <lamp> \xff\"\nplay 0 3\n");
  const std::string bytes = ReadFile(svg);
  fs::remove(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  const SvgPicture picture = ParseSvg(bytes);
  ASSERT_EQ(picture.root, "http://www.w3.org/2000/svg svg") << bytes;
  // Read back through the parser, the markup characters are plain text again and the bad byte has
  // become U+FFFD.
  EXPECT_TRUE(HasText(picture, "R&D <lamp> \uFFFD")) << bytes;
  EXPECT_TRUE(HasText(picture, "Kestrove timeline: standard input"));
}

// --svg FILE never replaces a file the run reads or wrote: the script
// (through a link too), the file standard input reads, a document a line
// saves or opens. What is known before the run is refused before it starts.
struct SvgOntoARunFile {
  const char* name;
  // Writes what the run needs into folder; the run's arguments and input.
  std::function<std::pair<std::string, std::string>(const fs::path& folder)> prepare;
  // nullptr only for the case that aims at RunHost's own input file. That file is deleted with the
  // run's folder, so nothing can be compared afterwards.
  const char* file;  // FILE in folder (none: the file RunHost feeds standard input from)
  std::string refusal;
  // Tells a refusal before the run from one after it. The script and the input file are known at
  // once, while a document becomes known only when a line opens or saves it.
  bool runs;  // the script runs before the picture is refused
};

void PrintTo(const SvgOntoARunFile& svg, std::ostream* os) {
  *os << svg.name;
}

class SvgOntoARunFileTest : public testing::TestWithParam<SvgOntoARunFile> {};

TEST_P(SvgOntoARunFileTest, IsRefusedAndTheFileStays) {
  // The case's name is part of the path, so the cases do not meet in one folder. Leftovers of an
  // earlier process with the same id are removed first, because the test asks whether the file
  // existed.
  const fs::path folder =
      fs::temp_directory_path() / ("kestrove-svg-" + std::to_string(getpid()) + "-" + GetParam().name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Has to come before the file is looked at, since prepare is what creates it.
  const auto [arguments, input] = GetParam().prepare(folder);
  const std::optional<fs::path> file =
      GetParam().file == nullptr ? std::nullopt : std::optional<fs::path>(folder / GetParam().file);
  // False for ADocumentTheRunSaves, where the run itself makes the file. There is then no earlier
  // content to compare, and the test checks below that the file begins as a document does.
  const bool existed = file && fs::exists(*file);
  const std::string before = file ? ReadFile(*file) : "";
  const HostRun run = RunHost(arguments, input);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(GetParam().refusal), std::string::npos) << run.err;
  // An empty output means that not one line of the script ran, which is what a refusal before the
  // start has to look like.
  EXPECT_EQ(!run.out.empty(), GetParam().runs) << run.out;
  if (file && existed) {
    EXPECT_EQ(ReadFile(*file), before);
  } else if (file) {
    // A picture written over the document would begin as XML. The four letters at the start show
    // that the saved document is still there.
    EXPECT_EQ(ReadFile(*file).rfind("KSDF", 0), 0u) << "the document the run saved";
  }
  fs::remove_all(folder);
}

// A path on the command line, and on a script's line.
std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}
// For the script reader, whose names and paths stand in double quotes. The path must not contain a
// double quote itself.
std::string ScriptQuote(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgOntoARunFileTest,
    testing::Values(SvgOntoARunFile{"TheScript",
                                    [](const fs::path& folder) {
                                      std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
                                      return std::pair{"--svg " + Quote(folder / "run.kscript") + " " +
                                                           Quote(folder / "run.kscript"),
                                                       std::string()};
                                    },
                                    "run.kscript", "is the script", false},
                    SvgOntoARunFile{"ALinkToTheScript",
                                    [](const fs::path& folder) {
                                      std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
                                      // The picture's path and the script's path differ as text
                                      // but lead to the same file, so a comparison of the two
                                      // names would not be enough to pass this case.
                                      fs::create_symlink(folder / "run.kscript", folder / "picture.svg");
                                      return std::pair{"--svg " + Quote(folder / "picture.svg") + " " +
                                                           Quote(folder / "run.kscript"),
                                                       std::string()};
                                    },
                                    "picture.svg", "is the script", false},
                    SvgOntoARunFile{"TheFileStandardInputReads",
                                    [](const fs::path&) {
                                      // RunHost writes the script to "in" and redirects standard
                                      // input from it. This case depends on that file name, which
                                      // the program never sees in its arguments beyond --svg.
                                      return std::pair{"--svg " + Quote(RunFolder() / "in") + " -",
                                                       std::string(kStarted) + "play 0 3\n"};
                                    },
                                    nullptr, "is the file standard input reads the script from", false},
                    SvgOntoARunFile{"ADocumentTheRunSaves",
                                    [](const fs::path& folder) {
                                      return std::pair{"--svg " + Quote(folder / "scene.ksdf") + " -",
                                                       std::string(kStarted) + "save " +
                                                           ScriptQuote(folder / "scene.ksdf") + "\n"};
                                    },
                                    "scene.ksdf", "a file this run opened or wrote", true},
                    SvgOntoARunFile{"ADocumentTheRunOpens",
                                    [](const fs::path& folder) {
                                      // A run of its own makes the document, so that the run under
                                      // test only opens it. The path is absolute and outside the
                                      // run's folder and thus still there for the second run.
                                      const HostRun saving =
                                          RunHost("-", std::string(kStarted) + "save " +
                                                           ScriptQuote(folder / "scene.ksdf") + "\n");
                                      EXPECT_EQ(saving.status, 0) << saving.err;
                                      return std::pair{"--svg " + Quote(folder / "scene.ksdf") + " -",
                                                       "load\nmessage 1\nstart\nopen " +
                                                           ScriptQuote(folder / "scene.ksdf") + " Loaded\n"};
                                    },
                                    "scene.ksdf", "a file this run opened or wrote", true}),
    [](const testing::TestParamInfo<SvgOntoARunFile>& info) { return std::string(info.param.name); });

// ---- names and the list by frame ----

struct Distance {
  const char* from;
  const char* to;
  size_t edits;
};

TEST(CliNamesTest, DistanceCountsEditsIgnoringCase) {
  // Inserting, dropping or changing a letter and swapping two neighbours each count as one. For
  // "ca" to "abc", swapping first and then inserting the b between the swapped letters would take
  // two steps; since that is not allowed, the distance is 3.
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

// A mistyped name, the names it could mean, and the ones to be suggested in the order of the
// candidates.
struct Closest {
  const char* typed;
  std::vector<std::string> candidates;
  std::vector<std::string> closest;
};

TEST(CliNamesTest, ClosestNamesAreTheNearestWithinAThirdOfTheName) {
  // The limit is the length divided by three, rounded down, and at least 1. "abcdef" has 6 letters
  // and allows 2 edits: abXdYf with two changes is suggested, aXcXeX with three is not. "Lamb"
  // allows 1, which both Lamp and Lamb2 need. For "x" the candidate "y" is also one edit away, but
  // nothing of the typed name would be left.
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

// Every unknown name of a line says which name was likely meant.
INSTANTIATE_TEST_SUITE_P(
    CliNames, BadLineTest,
    testing::Values(
        BadLine{"ActionTypo", "document Scene\nplya 0 10\n",
                "line 2: plya: expected one of the actions that --help lists; did you mean 'play'?"},
        BadLine{
            "HelpOfAnActionTypo", "help remove-frames\n",
            "line 1: help: expected an action for ACTION, got 'remove-frames'; did you mean 'remove-frame'?"},
        BadLine{"SymbolOfAButtonTypo", std::string(kStarted) + "set blink KESTROVE_ADD_FRAMES 1\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'KESTROVE_ADD_FRAMES'; did you mean 'KESTROVE_ADD_FRAME'?"},
        BadLine{"LabelTypo", std::string(kStarted) + "set blink Evry 4\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'Evry'; did you mean 'Every'?"},
        BadLine{"LabelWithABlankTypo", std::string(kStarted) + "press blink \"Add framez\"\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'Add framez'; did you mean \"Add frame\" or \"Add frames\"?"},
        // press suggests only buttons: KESTROVE_FRAME is nearer but no button.
        BadLine{"PressSuggestsButtons", std::string(kStarted) + "press blink KESTROVE_FRAMEE\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'KESTROVE_FRAMEE'; did you mean 'KESTROVE_ADD_FRAME'?"},
        BadLine{"ObjectTypo", std::string(kStarted) + "object Lamp\ninclude-add blink Lamb\n",
                "line 8: include-add: expected an object of document Scene, but there is none called 'Lamb'; "
                "did you mean 'Lamp'?"},
        BadLine{
            "TagTypo", std::string(kStarted) + "state blnik\n",
            "line 7: state: expected a tag of document Scene ('tags' lists them), but there is none called "
            "'blnik'; did you mean 'blink'?"},
        BadLine{
            "SymbolBeforeLaunch", "document Scene\npanel blink Every\n",
            "line 2: panel: expected a registered tag type, but no plug-in is loaded (run 'launch' first)"},
        // remove-frame names the listed frames, or the nearest of a long list.
        BadLine{"RemoveOfAFrameOfAnEmptyList", std::string(kStarted) + "remove-frame blink 10\n",
                "line 7: remove-frame: expected a listed frame for FRAME, but blink lists none"},
        BadLine{
            "RemoveOfAnUnlistedFrame",
            std::string(kStarted) + "set blink To 20\npress blink \"Add frames\"\nremove-frame blink 15\n",
            "line 9: remove-frame: expected a listed frame for FRAME (blink lists 0, 10 and 20), got 15"},
        BadLine{
            "RemoveOfAnUnlistedFrameOfALongList",
            std::string(kStarted) + "press blink \"Add frames\"\nremove-frame blink 15\n",
            "line 8: remove-frame: expected a listed frame for FRAME ('frames blink' lists them), got 15; "
            "the nearest listed are 10 and 20"},
        BadLine{
            "RemoveBeyondALongList",
            std::string(kStarted) + "press blink \"Add frames\"\nremove-frame blink 101\n",
            "line 8: remove-frame: expected a listed frame for FRAME ('frames blink' lists them), got 101; "
            "the nearest listed are 100"},
        BadLine{"RemoveOfAFrameThatIsNoNumber", std::string(kStarted) + "remove-frame blink ten\n",
                "line 7: remove-frame: expected a whole number for FRAME, got 'ten'"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// One line with a label or a symbol as the user types it, and a part of the effect it must have.
struct NamedLine {
  const char* name;
  std::string line;
  std::string effect;  // what the line shows beside it
};

void PrintTo(const NamedLine& named, std::ostream* os) {
  *os << named.name;
}

// set and press look a parameter up by its symbol, its id or the label shown in the panel. These
// cases cover labels and one symbol; BadLineTest covers names that match nothing.
class LabelTest : public testing::TestWithParam<NamedLine> {};

TEST_P(LabelTest, SetAndPressTakeThePanelsLabel) {
  const HostRun run = RunHost("-", std::string(kStarted) + GetParam().line + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("> " + GetParam().line), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(GetParam().effect), std::string::npos) << run.out;
}

// "Every", "eVERY" and KESTROVE_PATTERN_STEP all have to end in a write to 1023, so the three mean
// the same parameter and letter case does not matter for a label. A label with a blank needs
// quotes. "Add frames" reports 11 frames because the pattern starts out as 0 to 100 in steps of
// 10.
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
                    NamedLine{"Symbol", "set blink KESTROVE_PATTERN_STEP 5", "write blink 1023 = 5 (user)"}),
    [](const testing::TestParamInfo<NamedLine>& info) { return std::string(info.param.name); });

TEST(CliNamesTest, LabelKeepsItsSymbolsLimits) {
  // The label is given in lower case, and the error answers with the symbol. The limits therefore
  // come from the parameter that was found and not from the word that was typed.
  const HostRun run = RunHost("-", std::string(kStarted) + "set blink every 0\n");
  EXPECT_EQ(run.err,
            "line 7: set: expected a value from 1 to 1000000 for KESTROVE_PATTERN_STEP (its description's "
            "limits), got '0'\n");
}

// help set lists every parameter with a value, help press every button,
// each with its label, before a launch as after it.
TEST(CliNamesTest, HelpListsEverySymbolWithItsLabel) {
  // Reads the description directly from the res folder beside the plug-in. The expected rows thus
  // come from the same source as the program's, and a new parameter is covered without touching
  // this test.
  const hostsim::DescriptionParseResult description =
      hostsim::ParseDescriptionResource(fs::path(KESTROVE_PLUGIN_PATH).parent_path() / "res", "kestrove");
  ASSERT_TRUE(description.ok) << description.error;
  // Before a launch no description has been registered with the host, yet the help must list the
  // same names as it does afterwards.
  for (const char* before : {"", "launch\n"}) {
    const HostRun set = RunHost("-", std::string(before) + "help set\n");
    const HostRun press = RunHost("-", std::string(before) + "help press\n");
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(press.status, 0) << press.err;
    for (const hostsim::DescriptionParameter& parameter : description.resource.parameters) {
      const bool button = parameter.kind == hostsim::ParameterKind::kButton;
      // The row is id, symbol, one or more blanks and the quoted label. Allowing any number of
      // blanks leaves the column width open. Symbol and label become part of the pattern as they
      // stand.
      const std::regex row(" " + std::to_string(parameter.id) + " " + parameter.symbol + " +\"" +
                           parameter.label + "\"");
      // Each parameter must be in exactly one of the two lists: buttons under press, all others
      // under set. Checking the absence as well catches a button that is offered to set.
      EXPECT_EQ(std::regex_search(set.out, row), !button) << parameter.symbol << " in " << set.out;
      EXPECT_EQ(std::regex_search(press.out, row), button) << parameter.symbol << " in " << press.out;
    }
  }
}

TEST(CliNamesTest, HelpSaysWhyItCannotListTheNames) {
  const fs::path folder = fs::temp_directory_path() / ("kestrove-cli-nores-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // Copies only the library and not the res folder beside it. The plug-in can still be opened from
  // here, but its description has nowhere to be read from.
  fs::copy_file(KESTROVE_PLUGIN_PATH, folder / "Kestrove.so", fs::copy_options::overwrite_existing);
  const HostRun run = RunHost("-", "load \"" + (folder / "Kestrove.so").string() + "\"\nhelp press\n");
  fs::remove_all(folder);
  EXPECT_NE(run.out.find("      Its names are the description's: the description could not be read: "),
            std::string::npos)
      << run.out;
}

// Only the end of the pattern is changed. It still starts at 0 and goes in steps of 10, which
// gives the three frames 0, 10 and 20.
constexpr const char* kPatternOf3 = "set blink To 20\npress blink \"Add frames\"\n";

// A way to fill the frame list, and how the list must look afterwards as text and in JSON.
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
  // The text between the two echoes is the whole output of "frames". Comparing this stretch
  // exactly also catches a line too many.
  const size_t state = text.out.find("> state blink");
  // A missing "> state blink" gives npos, the largest value, and would pass this comparison. That
  // is why the next check is needed too.
  ASSERT_LT(frames, state) << text.out;
  ASSERT_NE(state, std::string::npos) << text.out;
  EXPECT_EQ(text.out.substr(frames, state - frames), GetParam().frames);
  const HostRun json = RunHost("--json -", script + "frames blink\nstate blink\n");
  ASSERT_EQ(json.status, 0) << json.err;
  int seen = 0;
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "frame_list" && record["kind"] != "tag_state") continue;
    ++seen;
    // Both texts are compared as parsed JSON, so blanks and the order of the fields in the table
    // do not matter.
    EXPECT_EQ(record["frames"], nlohmann::json::parse(GetParam().json)) << record;
  }
  // One frame_list and one tag_state. Without the count, a run that produced neither record would
  // pass the loop unseen.
  EXPECT_EQ(seen, 2);
}

// Modes are not stored with a frame but alternate from the start state. A tag that starts shown
// switches off at the first frame, on at the second, off at the third. One that starts hidden
// begins with on. When 10 is removed from 0, 10 and 20, the frame 20 moves to second place and
// changes from off to on.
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
  // The echo is 23 characters long, so 15 blanks fill it up to column 38, where the first effect
  // starts. Frame 20 is the third entry of 0, 10, 20, hence the selection's value 2.
  const std::string column(38, ' ');
  EXPECT_NE(run.out.find(echo + column.substr(echo.size()) + "write blink 1013 = 2 (user)\n" + column +
                         "dirty blink flags 64\n"),
            std::string::npos)
      << run.out;
}

TEST(CliFramesTest, StateWrapsALongListWithinTheWidth) {
  // 0 to 1000 in steps of 1 is 1001 frames, enough to make the list wrap many times.
  const HostRun run = RunHost("-", std::string(kStarted) +
                                       "set blink To 1000\nset blink Every 1\n"
                                       "press blink \"Add frames\"\nstate blink\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out.substr(run.out.find("> state blink")));
  std::string line;
  std::string frames;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), kestrove_cli::TextOutput::kFileColumns) << line;
    // The list's first line starts with "    frames " and the following ones with 11 blanks, so 11
    // characters are cut from each. The blank added behind replaces the one at which the line was
    // broken, and the pieces join into one text.
    if (line.starts_with("    frames ") || line.starts_with("           ")) frames += line.substr(11) + " ";
  }
  std::string expected;
  // Even frames are off and odd ones on, since the first frame, 0, switches off. The last entry
  // ends with a blank and no comma, to match the blank the loop above adds after the last line.
  for (int frame = 0; frame <= 1000; ++frame)
    expected += std::to_string(frame) + (frame % 2 == 0 ? " off" : " on") + (frame < 1000 ? ", " : " ");
  EXPECT_EQ(frames, expected);
}

// ---- Errors and output as a newcomer meets them ----

// What the command line cannot run is a usage error (exit 2) that says why.
struct CommandLineCase {
  const char* name;
  // A function and not a text, because the folder the arguments name is handed over only when the
  // test runs.
  std::function<std::string(const fs::path& folder)> arguments;  // given the run's folder
  int status;
  // Only the beginning is compared, so the version number and the rest of an end report are left
  // open. Standard error, in contrast, must match completely.
  std::string out;  // what standard output starts with
  std::string err;  // what standard error holds
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersAsItSays) {
  const CommandLineCase& c = GetParam();
  // The folder is named here before it exists; RunHost creates it before it starts the program.
  // "quit" is the script for the cases that read standard input.
  const HostRun run = RunHost(c.arguments(RunFolder()), "quit\n");
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
  EXPECT_EQ(run.err, c.err);
}

// The expected message holds the run folder with its process id. It is put together when the cases
// are registered, in the process that later runs them, so the id is the same. In
// SvgWithAnEqualsSign the path is relative to nothing: it lies in the run's folder and disappears
// with it.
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
                        "kestrove-host: --svg= needs the FILE to write the timelines to (see --help)\n"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(CliErrorsTest, SvgWithAnEqualsSignWritesThePicture) {
  // Outside the run's folder, because the picture has to be read after RunHost has deleted that
  // folder.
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
  // Only the line number and the action. The test appends the rest of the message, which must be
  // the same for every action.
  std::string error;
};

void PrintTo(const BeforeLaunch& c, std::ostream* os) {
  *os << c.name;
}

class BeforeLaunchTest : public testing::TestWithParam<BeforeLaunch> {};

TEST_P(BeforeLaunchTest, SaysRunLaunchFirst) {
  const HostRun run = RunHost("-", GetParam().script);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, GetParam().error +
                         ": expected a registered tag type, but no plug-in is loaded (run "
                         "'launch' first)\n");
}

// These scripts lack more than the plug-in. The first has no document either, and none has a tag
// called blink. The message must still be about the missing plug-in, so that check has to come
// before the ones for documents, objects and tags.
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
  // The path goes on behind "plain", which is a file and not a folder. The system answers with a
  // different reason than for a missing file, and it has to reach the error message unchanged.
  const HostRun run =
      RunHost("-", "document Scene\nopen " + ScriptQuote(folder / "plain" / "x.ksdf") + " L\n");
  fs::remove_all(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("x.ksdf: cannot be opened: Not a directory\n"), std::string::npos) << run.err;
}

// The init hook's defaults while a file opens are labelled, in JSON by a
// field; a new tag's init writes stay as they are.
TEST(CliOutputLabelsTest, InitWritesOfAnOpenSayTheFileReplacesThem) {
  // The step is set to 4 before saving, so the value in the file differs from the default of 10
  // that the init hook writes. A write of 10 during the open is then clearly the hook's and not
  // the file's.
  const std::string script = std::string(kStarted) + "set blink KESTROVE_PATTERN_STEP 4\nsave scene.ksdf\n" +
                             "open scene.ksdf Loaded\nstate blink\n";
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  const size_t open = text.out.find("> open scene.ksdf Loaded");
  ASSERT_NE(open, std::string::npos) << text.out;
  EXPECT_NE(text.out.find("write blink 1023 = 10 (container)"), std::string::npos) << text.out;
  // The plain form has to come from making the tag, which is before the open. The two checks that
  // follow look only at the output from the open on: there the same write carries the label, and
  // no unlabelled container write is left.
  EXPECT_LT(text.out.find("write blink 1023 = 10 (container)"), open);
  EXPECT_NE(text.out.find("write blink 1023 = 10 (init, replaced by the file)", open), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("(container)", open), std::string::npos) << text.out;

  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  size_t init_on_open = 0, plain = 0;
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "parameter_write" || record["route"] != "container") continue;
    // The field is present only on writes made during an open, so its absence marks the init
    // writes of a new tag. Those must belong to Scene, the others to Loaded.
    if (record.contains("init_on_open")) {
      EXPECT_EQ(record["init_on_open"], true);
      EXPECT_EQ(record["document"], "Loaded");
      ++init_on_open;
    } else {
      EXPECT_EQ(record["document"], "Scene");
      ++plain;
    }
  }
  // The same hook runs for the new tag and for the loaded one, so both must make the same number
  // of writes. The check after it keeps two zeros from passing.
  EXPECT_EQ(init_on_open, plain);
  EXPECT_GT(plain, 0u);
}

// A track's keys come in lines of whole keys within the output's width.
TEST(CliOutputLabelsTest, BakedKeysWrapWithinTheWidth) {
  std::string script = std::string(kStarted);
  // 3, 6, 9 and so on up to 60: 20 frames, and as many keys besides the one for the start state.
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
    // Collects the lines of this one track. It begins at the line that names it and ends at the
    // first line that does not start with the 40 blanks of a continuation.
    if (line.find("track Cube 901 inserted: ") != std::string::npos) {
      in_track = true;
    } else if (in_track && line.rfind(std::string(40, ' '), 0) != 0) {
      in_track = false;
    }
    // Drops the 38 columns beside which the effects stand. The blank added behind puts back the
    // one at which the line was broken.
    if (in_track) keys += line.substr(38) + " ";
  }
  // Every key is there once, each whole on its line, in frame order.
  for (int frame = 3; frame <= 60; frame += 3) {
    // Only a key that stands whole on one line or is joined at a blank can match, because the
    // search text runs from the bracket to the equals sign.
    const std::string key = "(frame " + std::to_string(frame) + ") = ";
    EXPECT_NE(keys.find(key), std::string::npos) << keys;
  }
  // The frames switch in turn, beginning with hidden at 3. 60 is the twentieth, so it goes back to
  // shown, and being the last key it has no comma after it.
  EXPECT_NE(keys.find("(frame 60) = 0 (shown) "), std::string::npos) << keys;
  // The track of 902 follows in the output. Finding it here would mean that the loop above
  // collected more than the track of 901.
  EXPECT_EQ(keys.find("track Cube 902"), std::string::npos) << keys;
}

// A render in slices marks the first frame of each under the ruler.
TEST(CliOutputLabelsTest, ARenderInSlicesMarksEachSlicesFirstFrame) {
  // 5 to 24 in slices of 7 gives 5-11, 12-18 and a shorter 19-24. The second render has no slice
  // size and serves as the counterpart.
  const HostRun run = RunHost("-", std::string(kStarted) + "render 5 24 7\nrender 5 24\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string label = "  slices       ";
  // The slices begin at 5, 12 and 19, which are the cells 0, 7 and 14 of a row that starts at
  // frame 5, so six blanks stand between two marks.
  EXPECT_NE(run.out.find("\n" + label + "|      |      |\n"), std::string::npos) << run.out;
  // The line break in "> render 5 24" followed by its end keeps the search from stopping at the
  // first render, whose echo goes on with " 7". From the second one on, no row of slices may
  // appear.
  EXPECT_EQ(run.out.find("slices", run.out.find("> render 5 24\n")), std::string::npos) << run.out;

  const HostRun json = RunHost("--json -", std::string(kStarted) + "render 5 24 7\n");
  for (const nlohmann::json& record : JsonRecords(json.out)) {
    if (record["kind"] != "timeline_row") continue;
    // The JSON form gives frame numbers and not cells, and on each row of the timeline, not just
    // once for the render.
    EXPECT_EQ(record["slice_starts"], (nlohmann::json{5, 12, 19}));
  }
}

TEST(CliOutputLabelsTest, HelpSaysWhatADirtyLineIs) {
  const HostRun run = RunHost("-", "help\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("A line \"dirty NODE flags 64\" is the plug-in telling the host"), std::string::npos)
      << run.out;
}

}  // namespace

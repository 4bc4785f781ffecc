// The command-line program on the examples, which it prints as their
// expected output says, and on bad lines, each of which stops the run naming
// its line and its action.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/host_program.h"
#include "tests/support/text_difference.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// Streamed into the three comparisons with an .expected file, so a mismatch also tells how to
// accept a change that was meant. The compiler joins the two adjacent literals, which is why the
// first one ends with a blank: without it the text would read "thediff".
constexpr const char* kUpdateExpected =
    "after an intended change of the output, 'bash scripts/update-expected.sh' rewrites it and shows the "
    "diff";

// The fixture holds no state; the parameter is the stem of an example's file name. It is a bare
// pointer that gtest stores when the tests are registered and reads when they run, so it must
// point to text that lives that long, as string literals do. A pointer into a temporary
// std::string would dangle by then.
class ExampleTest : public testing::TestWithParam<const char*> {};

// Runs once for each name in the instantiation below. The stem gives both files of a case: "demo"
// runs demo.kscript and compares with demo.expected, so a new example needs the pair of files and
// its name in the list. The checks are EXPECTs, so one failing run reports its status, its
// standard error and the difference in its output together.
TEST_P(ExampleTest, OutputIsTheExpectedOne) {
  // The inner parentheses are needed because / binds tighter than +: without them the folder and
  // the stem would be joined first, and a path has no + for the suffix. The conversion to
  // std::string is needed too, as two C strings cannot be added.
  const fs::path script = Examples() / (std::string(GetParam()) + ".kscript");
  // RunHost takes the arguments as one text, so the path goes in quotes to stay a single argument
  // even when a folder on the way has a blank in its name.
  const HostRun run = RunHost("'" + script.string() + "'");
  // The message carries standard error, since a failed run gives its line and reason there and the
  // bare status would not tell them.
  EXPECT_EQ(run.status, 0) << run.err;
  // Checked apart from the status: a run that ends with 0 but writes anything to standard error
  // fails the example as well.
  EXPECT_EQ(run.err, "");
  // EXPECT_PRED_FORMAT2 hands SameText the source text of both arguments along with their values,
  // and SameText's result decides the check and supplies the failure text. The actual output goes
  // first and the expected text second, here and in the test of standard input, so keep that order
  // in a new comparison.
  EXPECT_PRED_FORMAT2(SameText, run.out, ReadFile(Examples() / (std::string(GetParam()) + ".expected")))
      << kUpdateExpected;
}

// Named by the example's file, with '_' for '-' as test names need.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         testing::Values("start", "evaluation", "demo", "blinking", "listed-objects",
                                         "bake-and-replay", "save-load-render", "render-farm", "pattern",
                                         "one-by-one", "neon"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // A copy, because the parameter points to a string literal, which must
                           // not be written to.
                           std::string name = info.param;
                           // gtest accepts only letters, digits and underscores in a parameter's
                           // name, and the names must differ within one instantiation.
                           // "bake-and-replay" becomes "bake_and_replay"; two examples whose file
                           // names differ only in '-' against '_' would collide here.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Without a terminal, standard input runs exactly like the script file.
TEST(CliTest, StandardInputRunsLikeAScript) {
  // The same pair of files as the "start" case of ExampleTest. That case passes the script by its
  // path and this test passes its text, both against one expected output, so together they show
  // that the way a script comes in leaves no trace in what is printed.
  const std::string script = ReadFile(Examples() / "start.kscript");
  const std::string expected = ReadFile(Examples() / "start.expected");
  // The first parameter is the argument text, empty here, and the second is what the program reads
  // from standard input.
  const HostRun without_argument = RunHost("", script);
  EXPECT_EQ(without_argument.status, 0) << without_argument.err;
  EXPECT_PRED_FORMAT2(SameText, without_argument.out, expected) << kUpdateExpected;
  // A lone dash asks for standard input by name. BadLineTest feeds its scripts in this way, so
  // this check also covers the route those cases depend on.
  const HostRun with_dash = RunHost("-", script);
  EXPECT_PRED_FORMAT2(SameText, with_dash.out, expected) << kUpdateExpected;
}

// One case of BadLineTest. It is an aggregate filled in by position, so the order of the fields is
// the order of the texts in each entry of the lists below; swapping script and error would still
// compile.
struct BadLine {
  // Serves as the suffix of the test's name and as its printed form, so it must consist of
  // letters, digits and underscores and be unique within its instantiation. The two instantiations
  // have prefixes of their own, which keep their tests apart.
  const char* name;
  // A std::string rather than a C string because some scripts contain a NUL, which is added as a
  // char: inside a plain literal it would end the text when converted. The script must end with a
  // newline, since the test appends one more line, which would otherwise run into the bad one. A
  // hex escape also takes in any hex digits that follow it, so the next character must not be one.
  std::string script;
  // Written without the final newline, which the test adds. It must begin with "line N:", as the
  // test cuts N out of it by position. A doubled backslash stands for one printed backslash:
  // "\\x1b" expects the four visible characters of the escape, not the control byte.
  std::string error;  // the whole of standard error
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// BadLine. Without it gtest would show a case as a dump of the struct's bytes.
void PrintTo(const BadLine& bad, std::ostream* os) {
  *os << bad.name;
}

// Shared by the two instantiations below, Lines and CliNames, which differ only in their cases. A
// new bad line therefore needs a new entry and no new test body.
class BadLineTest : public testing::TestWithParam<BadLine> {};

// The run stops at the bad line: nothing after it runs, not even the end
// report; standard output ends with a line that says where it stopped.
TEST_P(BadLineTest, StopsTheRunNamingLineAndAction) {
  // GetParam returns a reference to the stored case, and binding to it avoids copying the strings.
  const BadLine& bad = GetParam();
  // The extra line is a marker: its name occurs in no case's script, so finding it in the output
  // means that the run went on past the bad line. A new case must not use that name itself.
  const HostRun run = RunHost("-", bad.script + "object NeverMade\n");
  // The exact value matters: a run that ends with some other nonzero status fails the case too.
  EXPECT_EQ(run.status, 1);
  // Equality rather than a search, so a warning ahead of the message or a second message after it
  // fails the case.
  EXPECT_EQ(run.err, bad.error + "\n");
  EXPECT_EQ(run.out.find("NeverMade"), std::string::npos) << run.out;
  const std::string line = bad.error.substr(5, bad.error.find(':') - 5);
  // Built from the number in the expected error, so standard output and standard error must agree
  // on the line. The newline belongs to it, which makes a cut-off last line fail.
  const std::string end =
      "end of run: stopped at line " + line + ", which failed (standard error says why)\n";
  ASSERT_GE(run.out.size(), end.size()) << run.out;
  // Compares just the tail, so a case need not spell out what the good lines before the bad one
  // print.
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << run.out;
  // find gives the first occurrence, which equals the start of the tail only if no end report came
  // earlier. With 200 characters of output and an end of 70 the tail starts at 130; another "end
  // of run" at 60 would be found first and fail the check.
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
                "number, got 'KESTROVE_FRAMES'; did you mean 'KESTROVE_FRAME_LIST' (\"Frames\") or "
                "'KESTROVE_FRAME' "
                "(\"Frame\")?"},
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
            std::string(kStarted) + "include-drop --list 1037 blink\n",
            "line 7: include-drop: expected KESTROVE_OBJECTS, KESTROVE_OPPOSITE, 1020 or 1032 for SYMBOL (an "
            "include list of the description), got '1037'"},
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

// Every unknown name of a line says which name was likely meant.
INSTANTIATE_TEST_SUITE_P(
    CliNames, BadLineTest,
    testing::Values(
        BadLine{"ActionTypo", "document Scene\nplya 0 10\n",
                "line 2: plya: expected one of the actions that --help lists; did you mean 'play'?"},
        BadLine{
            "HelpOfAnActionTypo", "help remove-frames\n",
            "line 1: help: expected an action for ACTION, got 'remove-frames'; did you mean 'remove-frame'?"},
        // Symbols and labels weigh together: ADD_FRAMES spells the label "Add frames".
        BadLine{"SymbolOfAButtonTypo", std::string(kStarted) + "set blink KESTROVE_ADD_FRAMES 1\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'KESTROVE_ADD_FRAMES'; did you mean 'KESTROVE_ADD_PATTERN' (\"Add frames\") or "
                "'KESTROVE_ADD_FRAME' (\"Add frame\")?"},
        BadLine{"SymbolWithoutItsPrefix", std::string(kStarted) + "press blink ADD_FRAMES\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'ADD_FRAMES'; did you mean 'KESTROVE_ADD_PATTERN' (\"Add frames\") or "
                "'KESTROVE_ADD_FRAME' (\"Add frame\")?"},
        BadLine{"LabelWithoutItsWords", std::string(kStarted) + "press blink Convert\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'Convert'; did you mean \"Convert to keyframes\"?"},
        // An action typed where a parameter goes, with the button it presses.
        BadLine{
            "AnActionForAButton", std::string(kStarted) + "press blink Bake\n",
            "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
            "number, got 'Bake'; did you mean the action 'bake', which presses \"Convert to keyframes\"?"},
        BadLine{"AnActionForAParameter", std::string(kStarted) + "set blink plya 1\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'plya'; did you mean the action 'play'?"},
        BadLine{"LabelTypo", std::string(kStarted) + "set blink Evry 4\n",
                "line 7: set: expected a symbol or label of the description ('help set' lists them) or a "
                "number, got 'Evry'; did you mean 'Every'?"},
        BadLine{"LabelWithABlankTypo", std::string(kStarted) + "press blink \"Add framez\"\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'Add framez'; did you mean \"Add frame\" or \"Add frames\"?"},
        // press suggests only buttons: KESTROVE_FRAME is nearer but no button.
        BadLine{"PressSuggestsButtons", std::string(kStarted) + "press blink KESTROVE_FRAMEE\n",
                "line 7: press: expected a symbol or label of the description ('help press' lists them) or a "
                "number, got 'KESTROVE_FRAMEE'; did you mean 'KESTROVE_ADD_FRAME' (\"Add frame\")?"},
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
            "line 9: remove-frame: expected a listed frame for FRAME (blink lists frames 0, 10 and 20), got "
            "15"},
        BadLine{"RemoveOfAFrameBesideTheOnlyListed",
                std::string(kStarted) +
                    "set blink KESTROVE_FRAME 5\npress blink KESTROVE_ADD_FRAME\nremove-frame blink 15\n",
                "line 9: remove-frame: expected a listed frame for FRAME (blink lists only frame 5), got 15"},
        BadLine{
            "RemoveOfAnUnlistedFrameOfALongList",
            std::string(kStarted) + "press blink \"Add frames\"\nremove-frame blink 15\n",
            "line 8: remove-frame: expected a listed frame for FRAME ('frames blink' lists them), got 15; "
            "the nearest listed frames are 10 and 20"},
        BadLine{
            "RemoveBeyondALongList",
            std::string(kStarted) + "press blink \"Add frames\"\nremove-frame blink 101\n",
            "line 8: remove-frame: expected a listed frame for FRAME ('frames blink' lists them), got 101; "
            "the nearest listed frame is 100"},
        BadLine{"RemoveOfAFrameThatIsNoNumber", std::string(kStarted) + "remove-frame blink ten\n",
                "line 7: remove-frame: expected a whole number for FRAME, got 'ten'"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// The other side of each limit the bad lines cross.
TEST(CliTest, ValuesAtTheLimitsAreTaken) {
  // Each value sits one step inside a bad line above: 1000000 against 1000001 for the frame, 1 and
  // 1000 against 0 and 1001 for the rate, 1/1 against 1/0 for the time. Play 0 to 999999 and
  // render -999999 to 0 are both exactly 1000000 frames, the most a line takes, and chunks of
  // 250000 split the render into four. The set lines come before document Empty because blink is a
  // tag of document Scene; nothing is added to Empty before the two long ranges.
  const HostRun run = RunHost("-", std::string(kStarted) +
                                       "set blink KESTROVE_FRAME 1000000\nset blink KESTROVE_FRAME -1000000\n"
                                       "rate 1\nrate 1000\ntime 1/1\ndocument Empty\nplay 0 999999\n"
                                       "render -999999 0 250000\n");
  // The limits share one run, which stops at the first line refused, so the streamed standard
  // error tells which limit it was.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // A run that stopped early would report "end of run: stopped at line" instead, so this shows
  // that the script was worked through to its last line.
  EXPECT_NE(run.out.find("end of run: clean"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrove_test

// The timelines that plays and renders draw, as text and as the SVG picture
// of --svg: the pattern button's, long ones wrapped, a listed first frame,
// names escaped, the FIFOs and devices it writes into in place, and the
// files --svg never replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/host_program.h"
#include "tests/support/text_difference.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// What follows the first play: its timeline, the render's and the end.
std::string FromFirstPlay(const std::string& out) {
  const size_t play = out.find("> play ");
  return play == std::string::npos ? "no play in:\n" + out : out.substr(play);
}

// A lamp that blinks every 4 frames from 0 to 100: three set lines and one
// press give the timeline that 26 typed frames and presses give.
TEST(CliTest, ThePatternButtonGivesTheTimelineOfEveryFrameTyped) {
  const std::string shown = "play 0 100\nrender 0 100\n";
  const HostRun by_pattern =
      RunHost("-", std::string(kStarted) +
                       "set blink KESTROVE_PATTERN_FROM 0\nset blink KESTROVE_PATTERN_TO 100\n"
                       "set blink KESTROVE_PATTERN_STEP 4\npress blink KESTROVE_ADD_PATTERN\n"
                       "panel blink\n" +
                       shown);
  std::string typed = kStarted;
  for (int frame = 0; frame <= 100; frame += 4) {
    typed += "set blink KESTROVE_FRAME " + std::to_string(frame) + "\npress blink KESTROVE_ADD_FRAME\n";
  }
  const HostRun by_hand = RunHost("-", typed + shown);
  ASSERT_EQ(by_pattern.status, 0) << by_pattern.err;
  ASSERT_EQ(by_hand.status, 0) << by_hand.err;
  EXPECT_NE(by_pattern.out.find("> press blink KESTROVE_ADD_PATTERN    console: Added 26 frames\n"
                                "                                      dirty blink flags 64\n"),
            std::string::npos)
      << by_pattern.out;
  EXPECT_NE(by_pattern.out.find("    Pattern\n      1033 KESTROVE_PATTERN_KIND    \"Pattern\""),
            std::string::npos)
      << by_pattern.out;
  EXPECT_EQ(FromFirstPlay(by_pattern.out), FromFirstPlay(by_hand.out));
  EXPECT_NE(by_hand.out.find("  Cube editor  ....####....####....####"), std::string::npos) << by_hand.out;
}

// Control characters in names (from a script or a file) reach the terminal
// escaped, so they cannot move the cursor or recolour it.
TEST(CliTest, TextOutputEscapesControlCharactersInNames) {
  const HostRun run = RunHost("-", std::string(kStarted) + "object \"Lamp\x1b[2J\"\n" +
                                       "include-set blink \"Lamp\x1b[2J\"\nevaluate\nplay 0 1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Lamp\\x1b[2J render"), std::string::npos) << run.out;
}

// Characters a terminal takes for controls: C1 controls (CSI, OSC) and the
// bidirectional overrides and isolates, which reorder what a line shows.
struct HiddenControl {
  const char* name;
  std::string bytes;    // as a script writes it, in UTF-8
  std::string escaped;  // as both streams show it
};

void PrintTo(const HiddenControl& control, std::ostream* os) {
  *os << control.name;
}

const HiddenControl kHiddenControls[] = {
    {"Csi", "\xc2\x9b", "\\u{9b}"},
    {"Osc", "\xc2\x9d", "\\u{9d}"},
    {"RightToLeftOverride", "\xe2\x80\xae", "\\u{202e}"},
    {"LeftToRightEmbedding", "\xe2\x80\xaa", "\\u{202a}"},
    {"FirstStrongIsolate", "\xe2\x81\xa8", "\\u{2068}"},
    {"PopDirectionalIsolate", "\xe2\x81\xa9", "\\u{2069}"},
    {"LoneC1Byte", "\x9b", "\\x9b"},
};

class HiddenControlTextTest : public testing::TestWithParam<HiddenControl> {};

// In effects, the timeline's rows and a bad line's error alike.
TEST_P(HiddenControlTextTest, IsEscapedOnBothStreams) {
  const HiddenControl& control = GetParam();
  const std::string name = "Lamp" + control.bytes + "2J";
  const HostRun run = RunHost("-", std::string(kStarted) + "object \"" + name + "\"\ninclude-set blink \"" +
                                       name + "\"\nevaluate\nplay 0 1\nobject \"" + name + "\"\n");
  ASSERT_EQ(run.status, 1) << run.err;
  const std::string shown = "Lamp" + control.escaped + "2J";
  EXPECT_EQ(run.out.find(control.bytes), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find(control.bytes), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("write " + shown + " 902"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  " + shown + " render  "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("but '" + shown + "' is already in the document"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Characters, HiddenControlTextTest, testing::ValuesIn(kHiddenControls),
                         [](const testing::TestParamInfo<HiddenControl>& info) {
                           return std::string(info.param.name);
                         });

class WrappedTimelineTest : public testing::TestWithParam<int> {};

// In a pipe no line passes 100 columns; each band of rows has its ruler,
// starting at the band's first frame, and the bands hold every frame once.
TEST_P(WrappedTimelineTest, BandsFitTheWidthEachWithItsRuler) {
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
      const std::string ruler = previous.substr(previous.find_first_not_of(' '));
      EXPECT_TRUE(ruler.starts_with(std::to_string(cube_cells) + "-")) << ruler;
    }
    if (line.starts_with("  Cube editor")) cube_cells += line.size() - line.find_first_of("#.~", 14);
    previous = line;
  }
  // 80 frames a band: the 85 columns beside the names, in whole tens.
  EXPECT_EQ(bands, (static_cast<size_t>(frames) + 79) / 80) << run.out;
  EXPECT_EQ(cube_cells, static_cast<size_t>(frames));
}

INSTANTIATE_TEST_SUITE_P(Frames, WrappedTimelineTest, testing::Values(101, 1000),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Of" + std::to_string(info.param);
                         });

// The SVG as a browser reads it: parsed as XML, nothing fetched from elsewhere.
struct SvgPicture {
  std::vector<std::string> texts;          // every <text>, as a reader sees it
  std::vector<std::string> switch_titles;  // the tooltips of the switch marks
  std::vector<std::string> slice_titles;   // the tooltips of the slice marks
  std::vector<std::string> outside_refs;   // references a browser would fetch
  std::string root;
};

std::string Content(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

void Collect(xmlNode* node, SvgPicture* picture) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(node->name);
    if (name == "text") picture->texts.push_back(Content(node));
    if (name == "title" && node->parent != nullptr &&
        std::string("path") == reinterpret_cast<const char*>(node->parent->name))
      picture->switch_titles.push_back(Content(node));
    if (name == "title" && node->parent != nullptr &&
        std::string("line") == reinterpret_cast<const char*>(node->parent->name))
      picture->slice_titles.push_back(Content(node));
    if (name == "image" || name == "script" || name == "foreignObject" || name == "style")
      picture->outside_refs.push_back("<" + name + ">");
    for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      const std::string value = Content(reinterpret_cast<xmlNode*>(attribute));
      const std::string attribute_name = reinterpret_cast<const char*>(attribute->name);
      const bool local_url =
          value.find("url(") == std::string::npos || value.find("url(#") != std::string::npos;
      if ((attribute_name == "href" && !value.starts_with("#")) || !local_url)
        picture->outside_refs.push_back(attribute_name + "=" + value);
    }
    Collect(node->children, picture);
  }
}

// Empty root when the file is not well-formed XML.
SvgPicture ParseSvg(const std::string& bytes) {
  SvgPicture picture;
  xmlDoc* document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "timeline.svg", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return picture;
  xmlNode* root = xmlDocGetRootElement(document);
  if (root != nullptr && root->ns != nullptr)
    picture.root = std::string(reinterpret_cast<const char*>(root->ns->href)) + " " +
                   reinterpret_cast<const char*>(root->name);
  Collect(root, &picture);
  xmlFreeDoc(document);
  return picture;
}

bool HasText(const SvgPicture& picture, const std::string& text) {
  return std::find(picture.texts.begin(), picture.texts.end(), text) != picture.texts.end();
}

// The first played frame has no frame before it to differ from: it is a
// switch when a tag lists it or a baked key changes there, not for a start key.
TEST(CliTest, AListedFirstFrameIsMarkedInTheTimelineAndThePicture) {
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

// A farm render's slices are in the picture where the text timeline marks
// them, each with its frames; a play has none, and no legend for them.
TEST(CliTest, TheSlicesOfARenderAreMarkedInThePictureAsInTheText) {
  struct Case {
    std::string playback;
    std::string slice_row;                  // the text timeline's, empty for none
    std::vector<std::string> slice_titles;  // the picture's, the legend's first
  };
  const Case cases[] = {
      {"render 0 9 4\n",
       "  slices       |   |   |",
       {"slice", "slice of frames 0 to 3", "slice of frames 4 to 7", "slice of frames 8 to 9"}},
      {"render 3 5 1\n",
       "  slices       |||",
       {"slice", "slice of frames 3 to 3", "slice of frames 4 to 4", "slice of frames 5 to 5"}},
      {"play 0 9\n", "", {}},
  };
  for (const Case& row : cases) {
    const fs::path svg = fs::temp_directory_path() / ("kestrove-slices-" + std::to_string(getpid()) + ".svg");
    const HostRun run = RunHost("--svg '" + svg.string() + "' -", std::string(kTwoFrames) + row.playback);
    const std::string bytes = ReadFile(svg);
    fs::remove(svg);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string slice_row;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("  slices")) slice_row = line;
    EXPECT_EQ(slice_row, row.slice_row) << run.out;
    const SvgPicture picture = ParseSvg(bytes);
    EXPECT_EQ(picture.slice_titles, row.slice_titles) << row.playback;
    EXPECT_EQ(HasText(picture, "slices"), !row.slice_titles.empty()) << row.playback;
  }
}

// One block per playback, titled with its line; marks at the listed frames.
TEST(CliTest, SvgOfTheDemoIsAWellFormedSelfContainedPicture) {
  const fs::path svg = fs::temp_directory_path() / ("kestrove-demo-" + std::to_string(getpid()) + ".svg");
  const HostRun run =
      RunHost("--svg '" + svg.string() + "' '" + (Examples() / "demo.kscript").string() + "'");
  const std::string bytes = ReadFile(svg);
  fs::remove(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  // The text output is unchanged.
  EXPECT_PRED_FORMAT2(SameText, run.out, ReadFile(Examples() / "demo.expected"))
      << "after an intended change, 'bash scripts/update-expected.sh' rewrites examples/demo.expected";
  EXPECT_PRED_FORMAT2(SameText, bytes, ReadFile(Examples().parent_path() / "docs" / "demo-timeline.svg"))
      << "the README's picture is out of date: after an intended change, 'bash scripts/update-expected.sh' "
         "makes it again and shows the diff";
  const SvgPicture picture = ParseSvg(bytes);
  ASSERT_EQ(picture.root, "http://www.w3.org/2000/svg svg") << bytes;
  EXPECT_EQ(picture.outside_refs, std::vector<std::string>{});
  for (const char* text : {"line 27: play 0 40", "line 30: render 0 40", "line 35: play 0 40", "Cube", "Lamp",
                           "editor", "render", "shown", "hidden", "switches at frames 10, 20 and 30"}) {
    EXPECT_TRUE(HasText(picture, text)) << text;
  }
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
  const HostRun run = RunHost("--svg '" + svg.string() + "' -",
                              std::string(kStarted) + "object \"R&D <lamp> \xff\"\nplay 0 3\n");
  const std::string bytes = ReadFile(svg);
  fs::remove(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  const SvgPicture picture = ParseSvg(bytes);
  ASSERT_EQ(picture.root, "http://www.w3.org/2000/svg svg") << bytes;
  EXPECT_TRUE(HasText(picture, "R&D <lamp> \uFFFD")) << bytes;
  EXPECT_TRUE(HasText(picture, "Kestrove timeline: standard input"));
}

// This build's plug-in and its res/ folder, copied into folder/plugin.
const std::string kPluginName = fs::path(KESTROVE_PLUGIN_PATH).filename().string();
constexpr const char* kResFile = "plugin/res/description/kestrove.res";

void CopyPlugin(const fs::path& folder) {
  const fs::path plugin = KESTROVE_PLUGIN_PATH;
  fs::create_directories(folder / "plugin");
  fs::copy_file(plugin, folder / "plugin" / kPluginName);
  fs::copy(plugin.parent_path() / "res", folder / "plugin" / "res", fs::copy_options::recursive);
}

// --svg FILE never replaces a file the run reads or wrote: the script
// (through a link too), the file standard input reads, the library and its
// res/ files, a document a line saves or opens, nor any file that is not an
// SVG picture. What is known before the run is refused before it starts.
struct SvgOntoARunFile {
  const char* name;
  // Writes what the run needs into folder; the run's arguments and input.
  std::function<std::pair<std::string, std::string>(const fs::path& folder)> prepare;
  std::optional<std::string> file;  // FILE in folder (none: the file RunHost feeds standard input from)
  std::string refusal;
  bool runs;  // the script runs before the picture is refused
};

void PrintTo(const SvgOntoARunFile& svg, std::ostream* os) {
  *os << svg.name;
}

class SvgOntoARunFileTest : public testing::TestWithParam<SvgOntoARunFile> {};

TEST_P(SvgOntoARunFileTest, IsRefusedAndTheFileStays) {
  const fs::path folder =
      fs::temp_directory_path() / ("kestrove-svg-" + std::to_string(getpid()) + "-" + GetParam().name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto [arguments, input] = GetParam().prepare(folder);
  const std::optional<fs::path> file =
      GetParam().file ? std::optional<fs::path>(folder / *GetParam().file) : std::nullopt;
  const bool existed = file && fs::exists(*file);
  const std::string before = file ? ReadFile(*file) : "";
  const HostRun run = RunHost(arguments, input);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(GetParam().refusal), std::string::npos) << run.err;
  EXPECT_EQ(!run.out.empty(), GetParam().runs) << run.out;
  if (file && existed) {
    EXPECT_EQ(ReadFile(*file), before);
  } else if (file) {
    EXPECT_EQ(ReadFile(*file).rfind("KSDF", 0), 0u) << "the document the run saved";
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgOntoARunFileTest,
    testing::Values(
        SvgOntoARunFile{"TheScript",
                        [](const fs::path& folder) {
                          std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
                          return std::pair{
                              "--svg " + Quote(folder / "run.kscript") + " " + Quote(folder / "run.kscript"),
                              std::string()};
                        },
                        "run.kscript", "is the script", false},
        SvgOntoARunFile{"ALinkToTheScript",
                        [](const fs::path& folder) {
                          std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
                          fs::create_symlink(folder / "run.kscript", folder / "picture.svg");
                          return std::pair{
                              "--svg " + Quote(folder / "picture.svg") + " " + Quote(folder / "run.kscript"),
                              std::string()};
                        },
                        "picture.svg", "is the script", false},
        SvgOntoARunFile{"TheFileStandardInputReads",
                        [](const fs::path&) {
                          return std::pair{"--svg " + Quote(RunFolder() / "in") + " -",
                                           std::string(kStarted) + "play 0 3\n"};
                        },
                        std::nullopt, "is the file standard input reads the script from", false},
        SvgOntoARunFile{"ADocumentTheRunSaves",
                        [](const fs::path& folder) {
                          return std::pair{
                              "--svg " + Quote(folder / "scene.ksdf") + " -",
                              std::string(kStarted) + "save " + ScriptQuote(folder / "scene.ksdf") + "\n"};
                        },
                        "scene.ksdf", "a file this run opened or wrote", true},
        SvgOntoARunFile{"ADocumentTheRunOpens",
                        [](const fs::path& folder) {
                          const HostRun saving = RunHost("-", std::string(kStarted) + "save " +
                                                                  ScriptQuote(folder / "scene.ksdf") + "\n");
                          EXPECT_EQ(saving.status, 0) << saving.err;
                          return std::pair{"--svg " + Quote(folder / "scene.ksdf") + " -",
                                           "load\nmessage 1\nstart\nopen " +
                                               ScriptQuote(folder / "scene.ksdf") + " Loaded\n"};
                        },
                        "scene.ksdf", "/scene.ksdf' is there and is not an SVG picture", false},
        SvgOntoARunFile{"ADocumentTheRunSavesThenOpens",
                        [](const fs::path& folder) {
                          return std::pair{"--svg " + Quote(folder / "scene.ksdf") + " -",
                                           std::string(kStarted) + "save " +
                                               ScriptQuote(folder / "scene.ksdf") + "\nopen " +
                                               ScriptQuote(folder / "scene.ksdf") + " Again\n"};
                        },
                        "scene.ksdf", "a file this run opened or wrote", true},
        SvgOntoARunFile{"ALibraryTheRunLoads",
                        [](const fs::path& folder) {
                          CopyPlugin(folder);
                          return std::pair{"--svg " + Quote(folder / "plugin" / kPluginName) + " -",
                                           "load " + ScriptQuote(folder / "plugin" / kPluginName) +
                                               "\nmessage 1\nstart\n"};
                        },
                        "plugin/" + kPluginName, "' is there and is not an SVG picture", false},
        SvgOntoARunFile{"AResFileOfTheLibrary",
                        [](const fs::path& folder) {
                          CopyPlugin(folder);
                          return std::pair{"--svg " + Quote(folder / kResFile) + " -",
                                           "load " + ScriptQuote(folder / "plugin" / kPluginName) +
                                               "\nmessage 1\nstart\n"};
                        },
                        kResFile, "/kestrove.res' is there and is not an SVG picture", false},
        SvgOntoARunFile{"AFileThatIsNoPicture",
                        [](const fs::path& folder) {
                          std::ofstream(folder / "notes.txt") << "Lamp: blink every 4 frames\n";
                          std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
                          return std::pair{
                              "--svg " + Quote(folder / "notes.txt") + " " + Quote(folder / "run.kscript"),
                              std::string()};
                        },
                        "notes.txt", "/notes.txt' is there and is not an SVG picture", false},
        SvgOntoARunFile{"AScriptNameTakenForThePicture",
                        [](const fs::path& folder) {
                          std::ofstream(folder / "lamp.kscript") << kStarted << "play 0 3\n";
                          return std::pair{"--svg " + Quote(folder / "lamp.kscript"), std::string(kStarted)};
                        },
                        "lamp.kscript", "/lamp.kscript' is there and is not an SVG picture", false}),
    [](const testing::TestParamInfo<SvgOntoARunFile>& info) { return std::string(info.param.name); });

// An existing SVG picture (or an empty file) is replaced by the new one.
struct ExistingPicture {
  const char* name;
  std::string bytes;
};

void PrintTo(const ExistingPicture& picture, std::ostream* os) {
  *os << picture.name;
}

class ExistingPictureTest : public testing::TestWithParam<ExistingPicture> {};

TEST_P(ExistingPictureTest, IsReplaced) {
  const fs::path folder =
      fs::temp_directory_path() / ("kestrove-svg-" + std::to_string(getpid()) + "-" + GetParam().name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "old.svg", std::ios::binary) << GetParam().bytes;
  const HostRun run =
      RunHost("--svg " + Quote(folder / "old.svg") + " -", std::string(kStarted) + "play 0 3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const SvgPicture picture = ParseSvg(ReadFile(folder / "old.svg"));
  EXPECT_EQ(picture.root, "http://www.w3.org/2000/svg svg");
  EXPECT_TRUE(HasText(picture, "Kestrove timeline: standard input")) << ReadFile(folder / "old.svg");
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ExistingPictureTest,
    testing::Values(
        ExistingPicture{
            "WithADeclaration",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"},
        ExistingPicture{"WithoutADeclaration", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
        ExistingPicture{"Empty", ""}),
    [](const testing::TestParamInfo<ExistingPicture>& info) { return std::string(info.param.name); });

// Everything read from descriptor until its writers are gone.
std::string ReadAll(int descriptor) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(got));
  return bytes;
}

// A FIFO and a terminal are written into, the picture whole, and stay what
// they are: a rename would leave a plain file in their place.
TEST(CliSvgInPlaceTest, AFifoGetsThePictureAndStaysAFifo) {
  const fs::path folder = fs::temp_directory_path() / ("kestrove-fifo-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path fifo = folder / "picture.svg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read_bytes;
  std::thread reader([&] {
    const int end = open(fifo.c_str(), O_RDONLY);
    if (end < 0) return;
    read_bytes = ReadAll(end);
    close(end);
  });
  const HostRun run = RunHost("--svg " + Quote(fifo) + " -", std::string(kStarted) + "play 0 3\n");
  // Lets the reader go if the program never opened the FIFO.
  const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) close(release);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasText(ParseSvg(read_bytes), "Kestrove timeline: standard input")) << read_bytes;
  struct stat file {};
  ASSERT_EQ(lstat(fifo.c_str(), &file), 0);
  EXPECT_TRUE(S_ISFIFO(file.st_mode));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), fs::directory_iterator()),
            std::vector<fs::path>{fifo})
      << "no file beside it";
  fs::remove_all(folder);
}

TEST(CliSvgInPlaceTest, ATerminalGetsThePicture) {
  int terminal = -1;
  int device = -1;
  ASSERT_EQ(openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(device, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(device, TCSANOW, &raw), 0);
  const std::string path = ttyname(device);
  std::string shown;
  // Read as it comes, so that a picture larger than the terminal's buffer
  // does not stop the program; the reads end when the device is closed.
  std::thread reader([&] { shown = ReadAll(terminal); });
  const HostRun run = RunHost("--svg " + Quote(path) + " -", std::string(kStarted) + "play 0 3\n");
  close(device);
  reader.join();
  // The device goes with its last descriptor.
  struct stat file {};
  EXPECT_EQ(stat(path.c_str(), &file), 0);
  EXPECT_TRUE(S_ISCHR(file.st_mode));
  close(terminal);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(shown.rfind("<?xml", 0), 0u) << shown;
  EXPECT_TRUE(HasText(ParseSvg(shown), "Kestrove timeline: standard input")) << shown;
}

// /dev/stdout is a link to the descriptor: the picture follows the text on
// standard output, and the link stays. The system's own /dev is never
// touched: the run has a /dev of its own, in a mount namespace of its own.
TEST(CliSvgInPlaceTest, StandardOutputGetsThePictureAfterTheText) {
  if (std::system("unshare -m true 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace of its own (unshare -m)";
  const fs::path folder = fs::temp_directory_path() / ("kestrove-stdout-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "run.kscript") << kStarted << "play 0 3\n";
  // Exit 99: the link was replaced.
  const std::string command = "cd " + Quote(folder) +
                              " && unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /dev && "
                              "ln -s /proc/self/fd/1 /dev/stdout && { \"" +
                              HostProgram().string() +
                              "\" --svg /dev/stdout run.kscript; status=$?; test -L /dev/stdout || exit 99; "
                              "exit $status; }' > out 2> err";
  const int status = std::system(command.c_str());
  const std::string out = ReadFile(folder / "out");
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << ReadFile(folder / "err");
  const size_t picture = out.find("<?xml");
  ASSERT_NE(picture, std::string::npos) << out;
  EXPECT_EQ(out.rfind("> load", 0), 0u) << out;
  EXPECT_NE(out.substr(0, picture).find("end of run: clean"), std::string::npos) << out;
  EXPECT_TRUE(HasText(ParseSvg(out.substr(picture)), "Kestrove timeline: run.kscript")) << out;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrove_test

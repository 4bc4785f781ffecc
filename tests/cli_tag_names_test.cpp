// The names a run's tags and objects answer to: copies numbered, the names a
// document file gives (repeated, empty or numbered already) and how they reach
// the output, and effects that tell two tags and a render copy apart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hostsim/documents/document_file.h"
#include "source/plugin_id.h"
#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// A tag saved with the document comes back under its name: pressed, shown in
// a panel and in state, in the opened document and not in the original.
TEST(CliTagNamesTest, TagsOfAnOpenedDocumentAnswerToTheirSavedNames) {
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
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1]["node"], "blink");
  EXPECT_EQ(marks[1]["document"], "Reopened");
  // The opened one holds both frames, the original only its own.
  const std::vector<nlohmann::json> states = OfKind(records, "tag_state");
  ASSERT_EQ(states.size(), 2u);
  const auto frame_list_size = [](const nlohmann::json& state) {
    for (const nlohmann::json& parameter : state["parameters"]) {
      if (parameter["symbol"] == "KESTROVE_FRAME") return parameter["value"];
    }
    return nlohmann::json();
  };
  EXPECT_EQ(frame_list_size(states[0]), 20);
  EXPECT_EQ(frame_list_size(states[1]), 10);
}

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
  const size_t listed = run.out.find("> tags\n");
  ASSERT_NE(listed, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(listed + 7, GetParam().tags.size()), GetParam().tags) << run.out;
}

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
  for (int tag = 0; tag < 3; ++tag) object.tags.push_back({KESTROVE_PLUGIN_ID, "Kestrove", {}, {}, 0, 0});
  object.tags.back().name = "";
  const fs::path file = fs::temp_directory_path() / ("kestrove-old-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
  std::string name;
  std::vector<std::string> tags;
};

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
  const HostRun run = RunHost("-", "launch\nopen " + file.string() + " Old\n" + GetParam().script + "tags\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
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
  for (const char* tag : {"a", "b"}) {
    hostsim::ObjectRecord& object = record.objects.emplace_back();
    object.name = "Lamp";
    hostsim::TrackRecord& track = object.tracks.emplace_back();
    track.parameter = {{HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0}};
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
  for (const char* line : {"  Lamp.1 901: 0/1 (frame 0) = 1 (hidden)\n", "track Lamp.1 901 removed"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("track Lamp 901 removed"), std::string::npos) << run.out;
}

// Effects name the tag and, when it is not the current one, the document.
TEST(CliTagNamesTest, EffectsTellTwoTagsAndARenderCopyApart) {
  const std::string script = std::string(kTwoFrames) +
                             "tag wink Lamp\npress wink KESTROVE_ADD_FRAME\npress blink KESTROVE_ADD_FRAME\n"
                             "render 0 3\n";
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("dirty wink flags 64\n> press blink"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("dirty blink flags 64\n> render"), std::string::npos) << text.out;
  // Four per frame, and the fourteen each copied tag's init writes.
  EXPECT_NE(text.out.find("44 parameter writes in Scene (render), drawn in the timeline"), std::string::npos)
      << text.out;

  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> records = JsonRecords(json.out);
  std::vector<std::string> writers;
  bool rendering = false;
  size_t render_writes = 0;
  for (const nlohmann::json& record : records) {
    if (record["kind"] == "action") rendering = record["text"] == "render 0 3";
    if (record["kind"] == "dirty" && !rendering) writers.push_back(record["node"]);
    if (record["kind"] == "parameter_write" && rendering) {
      EXPECT_EQ(record["document"], "Scene (render)") << record;
      ++render_writes;
    }
  }
  EXPECT_EQ(writers, (std::vector<std::string>{"blink", "wink", "blink"}));
  EXPECT_EQ(render_writes, 44u);
}

// Names a file holds reach standard error escaped, as they reach standard output.
TEST(CliTest, NamesReadFromADocumentAreEscapedOnStandardError) {
  hostsim::DocumentRecord record;
  record.name = "Scene";
  record.frame_rate = 25;
  hostsim::ObjectRecord& object = record.objects.emplace_back();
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
  EXPECT_NE(run.err.find(R"(tag "blink\x1b[2J" of object "Lamp\x1b]0;owned\x07\x00x": )"), std::string::npos)
      << run.err;
  EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(),
                          [](char character) { return character >= 0 && character < 0x20; }),
            1)
      << "only the line end";
}

}  // namespace
}  // namespace kestrove_test

// A run's start and what it opens: launch, the options that make the start
// refused, faults and breaches, a library that does not open, and document
// files that are damaged or hold what no script makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/documents/document_file.h"
#include "tests/support/host_program.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// A start answered 0 is a result where the script asked for it: the run goes on.
struct AskedRefusal {
  const char* name;
  const char* option;
};

void PrintTo(const AskedRefusal& asked, std::ostream* os) {
  *os << asked.name;
}

class AskedRefusalTest : public testing::TestWithParam<AskedRefusal> {};

TEST_P(AskedRefusalTest, RefusedStartLetsTheRunGoOn) {
  const HostRun run = RunHost(
      "-", std::string(GetParam().option) + "\nload\nmessage 1\nstart\ndocument Scene\nobject Cube\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("start answered 0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("> object Cube\n"), std::string::npos) << run.out;
}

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
    nlohmann::json record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (record.is_object() && record["kind"] != "action") records.push_back(std::move(record));
  }
  return records;
}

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
  ASSERT_FALSE(found.empty());
  expected.back().erase("stopped_at_line");
  found.back().erase("stopped_at_line");
  EXPECT_EQ(found, expected);
}

// A load that answers no: the host sends no message and no start.
TEST(CliLaunchTest, LoadThatAnswersNoStartsNothing) {
  const HostRun asked = RunHost("-", "interface-version 15999\nlaunch\nhelp quit\n");
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.out.find("message 1 answered"), std::string::npos) << asked.out;
  EXPECT_EQ(asked.out.find("start answered"), std::string::npos) << asked.out;
  EXPECT_NE(asked.out.find("> help quit"), std::string::npos) << asked.out;

  const HostRun twice = RunHost("-", "launch\nlaunch\nhelp quit\n");
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "line 2: launch: expected no plug-in loaded yet (a run loads it once)\n");
  EXPECT_EQ(twice.out.find("> help quit"), std::string::npos) << twice.out;
}

// A file the program saved, then lost or damaged: the open fails on its line
// with the loader's reason.
struct DamagedFile {
  const char* name;
  void (*damage)(const fs::path& file);
  std::string reason;  // what follows the path in the error
};

void PrintTo(const DamagedFile& damaged, std::ostream* os) {
  *os << damaged.name;
}

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, OpenStopsTheRunWithTheLoadersReason) {
  const fs::path file =
      fs::temp_directory_path() / ("kestrove-damaged-" + std::to_string(getpid()) + ".ksdf");
  const HostRun saved = RunHost(
      "-", std::string(kStarted) + "set blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\nsave " +
               file.string() + "\n");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_TRUE(fs::exists(file));
  GetParam().damage(file);
  const HostRun run =
      RunHost("-", "load\nmessage 1\nstart\nopen " + file.string() + " Loaded\nobject NeverMade\n");
  fs::remove(file);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("line 4: open: expected a document file that loads, but " + file.string() + ": " +
                              GetParam().reason,
                          0),
            0u)
      << run.err;
  EXPECT_EQ(run.out.find("NeverMade"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("end of run: clean"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end of run: stopped at line 4"), std::string::npos) << run.out;
}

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
                                  bytes[bytes.size() / 2] ^= 0x20;
                                  std::ofstream(file, std::ios::binary) << bytes;
                                },
                                "byte 8: the checksum "}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

// Memory that runs out anywhere in an open, in the host's loader or in the
// numbering of the loaded names after it, is named as such, and the file is
// not called damaged. The file holds the objects Cube and Lamp and the tag
// blink: the loader passes host_memory once per object, the numbering once
// per object and once per tag.
struct OpenWithoutMemory {
  const char* name;
  int nth;           // the call of host_memory that fails
  bool the_loaders;  // the loader's failure, which it reports as a host message too
};

void PrintTo(const OpenWithoutMemory& place, std::ostream* os) {
  *os << place.name;
}

class OpenWithoutMemoryTest : public testing::TestWithParam<OpenWithoutMemory> {};

fs::path SavedSceneOfTwoObjects() {
  const fs::path file =
      fs::temp_directory_path() / ("kestrove-two-objects-" + std::to_string(getpid()) + ".ksdf");
  const HostRun saved = RunHost("-", std::string(kStarted) + "object Lamp\nsave " + ScriptQuote(file) + "\n");
  EXPECT_EQ(saved.status, 0) << saved.err;
  return file;
}

TEST_P(OpenWithoutMemoryTest, SaysNotEnoughMemoryToLoadThePath) {
  const fs::path file = SavedSceneOfTwoObjects();
  const HostRun run = RunHost("-", "launch\nfault host_memory " + std::to_string(GetParam().nth) + "\nopen " +
                                       ScriptQuote(file) + " Loaded\n");
  fs::remove(file);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "line 3: open: expected a document file that loads, but " + file.string() +
                         ": not enough memory to load the document\n");
  EXPECT_NE(run.out.find("fault: host_memory call " + std::to_string(GetParam().nth) + " failed"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("host: " + file.string() + ": not enough memory") != std::string::npos,
            GetParam().the_loaders)
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Places, OpenWithoutMemoryTest,
                         testing::Values(OpenWithoutMemory{"FirstObjectTheLoaderMakes", 1, true},
                                         OpenWithoutMemory{"LastObjectTheLoaderMakes", 2, true},
                                         OpenWithoutMemory{"FirstObjectNameNumbered", 3, false},
                                         OpenWithoutMemory{"TagNameNumbered", 5, false}),
                         [](const testing::TestParamInfo<OpenWithoutMemory>& info) {
                           return std::string(info.param.name);
                         });

// The places above are all the open has: with memory for them it loads.
TEST(CliLaunchTest, AnOpenWithMemoryForEachPlaceLoads) {
  const fs::path file = SavedSceneOfTwoObjects();
  const HostRun run =
      RunHost("-", "launch\nfault host_memory 6\nopen " + ScriptQuote(file) + " Loaded\ntags\n");
  fs::remove(file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("fault: host_memory"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  blink on Cube\n"), std::string::npos) << run.out;
}

TEST(CliTest, UnknownFaultPointListsTheKnownOnes) {
  const HostRun run = RunHost("-", "fault nowhere 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("line 1: fault: expected a fault point for POINT (allocation, ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("track_allocate"), std::string::npos);
}

TEST(CliTest, LibraryThatDoesNotOpenStopsTheRun) {
  const HostRun run = RunHost("-", "load /nonexistent/Kestrove.so\nmessage 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err.rfind("line 1: load: expected a plug-in library that opens, but /nonexistent/Kestrove.so: ", 0),
      0u)
      << run.err;
}

TEST(CliTest, LifecycleBreachMakesTheExitNonZero) {
  const HostRun run = RunHost("-", "load\nmessage 1\nstart\nend\nend\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("BREACH: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end of run: 0 host blocks left, 0 host objects left, 1 breach\n"),
            std::string::npos);
}

// A key time a file holds beyond any frame number is shown as its time alone.
TEST(CliTest, TracksShowTimesBeyondAnyFrameSafely) {
  hostsim::DocumentRecord record;
  record.name = "Far";
  record.frame_rate = 25;
  hostsim::ObjectRecord& object = record.objects.emplace_back();
  object.name = "Cube";
  hostsim::TrackRecord& track = object.tracks.emplace_back();
  track.parameter = {{HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0}};
  track.keys = {{HostTime{-1e300, 1}, true, 0}, {HostTime{1e300, 1}, true, 1}};
  const fs::path file = fs::temp_directory_path() / ("kestrove-far-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const HostRun run = RunHost("-", "load\nmessage 1\nstart\nopen " + file.string() + " Far\ntracks Cube\n");
  fs::remove(file);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Cube 901: -1e+300/1 = 0 (shown), 1e+300/1 = 1 (hidden)"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace kestrove_test

/*
 * Saves the plug-in's scene to a folder made for each test, loads it back and checks the outcome,
 * with helpers for the raw bytes. SetUp empties the folder, and TearDown shuts the host down
 * before deleting it. For a load that must fail, a test takes Now() first and passes it to
 * ExpectFailedLoad, which compares the counts afterwards.
 */
#include "tests/support/persistence_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace kestrove_test {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, so a shorter array leaves no old bytes at the end.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

hostsim::DocumentRecord Decoded(const std::vector<uint8_t>& bytes) {
  hostsim::DocumentFileError error;
  std::optional<hostsim::DocumentRecord> record = hostsim::DecodeDocumentFile(bytes, &error);
  EXPECT_TRUE(record.has_value()) << "byte " << error.position << ": " << error.what;
  return record.value_or(hostsim::DocumentRecord{});
}

void PersistenceTest::SetUp() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Suite and test name both go in, as two suites may use the same test name; slashes from
  // parameterized names become dashes.
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '-');
  folder_ = fs::temp_directory_path() / ("kestrove-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

void PersistenceTest::TearDown() {
  PluginHostTest::TearDown();
  fs::remove_all(folder_);
}

// Frames are added one press at a time in the given order, so an unsorted list tests the plug-in's
// own ordering.
void PersistenceTest::StartList(const std::vector<int32_t>& frames, int32_t start_hidden) {
  StartScene();
  for (const int32_t frame : frames) AddFrame(frame);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, start_hidden);
}

fs::path PersistenceTest::Save(const std::string& name) {
  const fs::path path = File(name);
  std::string error;
  EXPECT_TRUE(host().SaveDocument(document, path, &error)) << error;
  return path;
}

HostNode* PersistenceTest::Load(const fs::path& path) {
  std::string error;
  HostNode* loaded = host().LoadDocument(path, &error);
  EXPECT_NE(loaded, nullptr) << error;
  return loaded;
}

// Zero tags or several are a test failure and give null, as does a missing object.
HostNode* PersistenceTest::TagOf(HostNode* doc, const std::string& name) {
  HostNode* object = host().FindObject(doc, name);
  if (object == nullptr || host().Tags(object).size() != 1) {
    ADD_FAILURE() << "no single tag on " << name;
    return nullptr;
  }
  return host().Tags(object)[0];
}

PersistenceTest::Baseline PersistenceTest::Now() {
  return {host().Documents().size(), host().LiveTagInstances(), host().allocator().LiveCount()};
}

void PersistenceTest::ExpectFailedLoad(const fs::path& path, const Baseline& before,
                                       const std::string& expected) {
  std::string error;
  EXPECT_EQ(host().LoadDocument(path, &error), nullptr);
  // rfind from position 0 matches only at the start, so the error must open with the path and a
  // byte position.
  EXPECT_EQ(error.rfind(path.string() + ": byte ", 0), 0u) << error;
  // An empty expected text is found in any message and so checks nothing more.
  EXPECT_NE(error.find(expected), std::string::npos) << error;
  const Baseline after = Now();
  EXPECT_EQ(after.documents, before.documents) << error;
  EXPECT_EQ(after.instances, before.instances) << error;
  EXPECT_EQ(after.blocks, before.blocks) << error;
}

}  // namespace kestrove_test

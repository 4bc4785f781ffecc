// The fixture of the persistence tests: the plug-in's scene saved to files
// in a folder of the test's own and loaded back, and the bytes of those files.
#ifndef KESTROVE_TESTS_SUPPORT_PERSISTENCE_FIXTURE_H
#define KESTROVE_TESTS_SUPPORT_PERSISTENCE_FIXTURE_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/documents/document_file.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The document the bytes hold; a test failure and an empty record when they
// hold none.
hostsim::DocumentRecord Decoded(const std::vector<uint8_t>& bytes);

class PersistenceTest : public PluginHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }

  // The scene with the tag's list entered in the given order and its start state.
  void StartList(const std::vector<int32_t>& frames, int32_t start_hidden);

  std::filesystem::path Save(const std::string& name = "scene.ksdf");
  HostNode* Load(const std::filesystem::path& path);

  // The single tag of the object named name in doc.
  HostNode* TagOf(HostNode* doc, const std::string& name);

  // What a load must leave when it fails: the scene, the instances and the
  // plug-in's memory as they were.
  struct Baseline {
    size_t documents = 0;
    size_t instances = 0;
    size_t blocks = 0;
  };
  Baseline Now();
  void ExpectFailedLoad(const std::filesystem::path& path, const Baseline& before,
                        const std::string& expected = "");

 private:
  std::filesystem::path folder_;
};

}  // namespace kestrove_test

#endif

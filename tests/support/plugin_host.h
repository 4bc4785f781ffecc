// The fixture of the plug-in's behaviour tests: a strict stand-in host that
// loads the real Kestrove library through its entry point, as the host does.
#ifndef KESTROVE_TESTS_SUPPORT_PLUGIN_HOST_H
#define KESTROVE_TESTS_SUPPORT_PLUGIN_HOST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "res/description/kestrove.h"
#include "source/plugin_id.h"

namespace kestrove_test {

// The built plug-in library, with its res/ folder beside it, or the library
// that the environment variable KESTROVE_TEST_PLUGIN names.
std::filesystem::path PluginPath();

// The cdhash of the library's code signature as the deliverable build
// recorded it, in the file that KESTROVE_TEST_PLUGIN_CDHASH names; empty when
// it names none (any signature, or none for a library of this system).
std::string RecordedCodeDirectoryHash();

// The rules the plug-in broke, for failure messages.
std::vector<std::string> BreachTexts(const hostsim::EffectLog& effects);

class PluginHostTest : public ::testing::Test {
 protected:
  // Every test ends with the host shut down and nothing left behind: no
  // lifecycle breach, no host block, no host object the plug-in made.
  void TearDown() override;

  // Opens the library and loads it; false (with a test failure) when the
  // library does not open.
  bool OpenAndLoad(hostsim::HostOptions options = {});
  // Loads, sends plug-in message 1 and starts; asserts the tag type registered.
  void StartPlugin(hostsim::HostOptions options = {});
  // StartPlugin, then a document "Scene" at rate fps with an object "Cube"
  // carrying a Kestrove tag.
  void StartScene(hostsim::HostOptions options = {});

  hostsim::Host& host() { return *host_; }

  // The frames a fresh tag lists in its drop-down after reading what the
  // tag's write entry saves (ascending); a failure when the write or the read
  // fails, or when the fresh tag saves other bytes.
  std::vector<int64_t> SavedFrames(HostNode* tag) const;
  // The drop-down's labels as the panel shows them.
  std::vector<std::string> FrameLabels(HostNode* tag);
  // Whether the next description build puts the drop-down's selection back
  // to the first entry, as a removal leaves it pending: the selection is set
  // to entry 1 and the panel built, which uses up a pending reset.
  bool ResetsSelectionAtNextBuild(HostNode* on = nullptr);
  std::vector<std::string> ConsoleLines() const;
  // Parameter writes as "Cube 901 = 1", in order.
  std::vector<std::string> Writes() const;
  size_t DirtyMarks() const;
  int32_t Mode(HostNode* object, int32_t parameter) const;

  // Presses buttons the way the panel does.
  void AddFrame(int32_t frame, HostNode* on = nullptr);
  void RemoveSelected(int32_t selection, HostNode* on = nullptr);
  // Time frame/rate of the document, then one evaluation.
  void EvaluateAt(int32_t frame);

  int32_t rate = 25;

  HostNode* document = nullptr;
  HostNode* cube = nullptr;
  HostNode* tag = nullptr;

 private:
  std::unique_ptr<hostsim::Host> host_;
};

}  // namespace kestrove_test

#endif

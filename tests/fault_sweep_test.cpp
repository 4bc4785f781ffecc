// One full scenario run once clean to count every failable host answer, then
// again with each counted call failed in turn. Whatever fails, the plug-in must
// not crash, break a host rule, leak a host block or host object, or leave a
// frame list with a frame twice or out of order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "hostsim/host.h"
#include "res/description/kestrove.h"
#include "source/kestrove.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

const Kestrove* Instance(hostsim::Host& host, HostNode* tag) {
  void* instance = host.TagInstance(tag);
  return instance ? static_cast<const Kestrove*>(static_cast<const host::NodeData*>(instance)) : nullptr;
}

// What a frame list must be whatever failed: distinct frames of the 32-bit
// range, ascending whenever the list says it is sorted.
std::string FrameListFault(const Kestrove& state) {
  std::vector<int64_t> frames(state.frames.items, state.frames.items + state.frames.count);
  for (int64_t frame : frames) {
    if (frame < INT32_MIN || frame > INT32_MAX) return "frame " + std::to_string(frame) + " out of range";
  }
  if (state.framesSorted && !std::is_sorted(frames.begin(), frames.end()))
    return "sorted flag on an unsorted list";
  std::sort(frames.begin(), frames.end());
  if (std::adjacent_find(frames.begin(), frames.end()) != frames.end()) return "a frame listed twice";
  return "";
}

struct ScenarioResult {
  std::vector<std::string> faults;  // empty when the run ended sound
};

void PressTyped(hostsim::Host& host, HostNode* tag, int32_t frame) {
  host.SetTagParameter(tag, KESTROVE_FRAME, frame);
  host.PressButton(tag, KESTROVE_ADD_FRAME);
}

// The life of a tag from load to end, as a user works it. Every step copes with
// what an earlier failure left (no tag type, no tag).
ScenarioResult RunScenario(hostsim::Host& host, const std::filesystem::path& file) {
  ScenarioResult result;
  std::string error;
  if (!host.OpenLibrary(PluginPath(), &error)) {
    result.faults.push_back("cannot open the plug-in: " + error);
    return result;
  }
  host.Load();
  host.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE);
  host.Start();

  HostNode* document = host.CreateDocument("Scene");
  host.SetFrameRate(document, 25);
  HostNode* cube = host.CreateObject(document, "Cube");
  HostNode* sphere = host.CreateObject(document, "Sphere");
  HostNode* cone = host.CreateObject(document, "Cone");
  HostNode* tag = host.CreateTag(cube, KESTROVE_PLUGIN_ID);
  HostNode* copy = host.CreateTag(cone, KESTROVE_PLUGIN_ID);

  if (tag) {
    for (int32_t frame : {9, 2, 5, 5, -1}) PressTyped(host, tag, frame);
    host.SetTime(document, HostTime{7, 25});
    host.PressButton(tag, KESTROVE_ADD_CURRENT);
    host.PressButton(tag, KESTROVE_ADD_CURRENT);
    host.SetIncludeList(tag, {sphere, cone, cube});
    host.PlayFrames(document, -2, 10);
    host.SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
    host.PlayFrames(document, 6, 8);
    host.BuildPanel(tag);
    host.SetTagParameter(tag, KESTROVE_FRAME_LIST, 1);
    host.PressButton(tag, KESTROVE_REMOVE_FRAME);
    host.BuildPanel(tag, KESTROVE_START_HIDDEN);
    host.BuildPanel(tag);
    host.SetIncludeList(tag, {cone});
    host.Evaluate(document);
    host.PressButton(tag, KESTROVE_CONVERT);
    host.PressButton(tag, KESTROVE_CONVERT);
    if (copy) {
      std::vector<uint8_t> bytes;
      if (host.WriteTag(tag, &bytes) == HOST_ANSWER_TRUE) host.ReadTag(copy, bytes);
      host.BuildPanel(copy);
      host.PlayFrames(document, 0, 10);
    }
    host.DuplicateObject(cube, "Cube copy");
    if (host.SaveDocument(document, file)) {
      if (HostNode* loaded = host.LoadDocument(file)) {
        host.SetFrameRate(loaded, 30);
        host.PlayFrames(loaded, 0, 10);
        for (HostNode* object : host.Objects(loaded)) {
          for (HostNode* loaded_tag : host.Tags(object)) host.BuildPanel(loaded_tag);
        }
      }
    }
    host.PlayFrames(document, 4, 6);
  }

  for (HostNode* each_document : host.Documents()) {
    for (HostNode* object : host.Objects(each_document)) {
      for (HostNode* live : host.Tags(object)) {
        const Kestrove* state = Instance(host, live);
        if (!state) continue;
        if (std::string fault = FrameListFault(*state); !fault.empty()) result.faults.push_back(fault);
      }
    }
  }
  host.DeleteNode(document);
  host.Shutdown();

  if (host.HasBreach()) {
    for (const std::string& breach : host.effects().Texts(hostsim::EffectKind::kBreach))
      result.faults.push_back(breach);
  }
  for (const std::string& block : host.allocator().LiveBlockTexts())
    result.faults.push_back("host block not returned: " + block);
  if (const size_t objects = host.LivePluginObjects().Total(); objects > 0)
    result.faults.push_back(std::to_string(objects) + " host objects the plug-in made were not destroyed");
  return result;
}

std::string Describe(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += "\n  " + fault;
  return text;
}

TEST(FaultSweepTest, EveryFailedHostAnswerEndsSound) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("kestrove-fault-sweep-" + std::to_string(::getpid()) + ".ksdf");
  std::vector<int64_t> calls(hostsim::kFaultPointCount);
  {
    hostsim::Host host;
    const ScenarioResult clean = RunScenario(host, file);
    ASSERT_TRUE(clean.faults.empty()) << "the clean run:" << Describe(clean.faults);
    for (int index = 0; index < hostsim::kFaultPointCount; ++index)
      calls[index] = host.faults().Calls(static_cast<FaultPoint>(index));
  }

  const auto started = std::chrono::steady_clock::now();
  int64_t runs = 0;
  int points = 0;
  for (int index = 0; index < hostsim::kFaultPointCount; ++index) {
    const auto point = static_cast<FaultPoint>(index);
    if (calls[index] > 0) ++points;
    for (int64_t nth = 1; nth <= calls[index]; ++nth) {
      hostsim::Host host;
      host.faults().Arm(point, nth);
      const ScenarioResult run = RunScenario(host, file);
      ++runs;
      EXPECT_TRUE(run.faults.empty())
          << hostsim::FaultPointName(point) << " failed at call " << nth << ":" << Describe(run.faults);
      EXPECT_EQ(host.faults().Failures(point), 1) << hostsim::FaultPointName(point) << " call " << nth;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::filesystem::remove(file);

  std::printf("fault sweep: %lld runs over %d points (%.1f s)\n", static_cast<long long>(runs), points,
              seconds);
  for (int index = 0; index < hostsim::kFaultPointCount; ++index) {
    const auto point = static_cast<FaultPoint>(index);
    std::printf("  %-22s %lld calls\n", std::string(hostsim::FaultPointName(point)).c_str(),
                static_cast<long long>(calls[index]));
  }
}

}  // namespace
}  // namespace kestrove_test

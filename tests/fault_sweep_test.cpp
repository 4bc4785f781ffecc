// One full scenario run once clean to count every failable host answer, then
// again with each counted call failed in turn. Whatever fails, the plug-in must
// not crash, break a host rule, leak a host block or host object, or leave a
// frame list with a frame twice or out of order; a bake, an added frame, a
// copy, a save or a load that the failure falls in is done whole or not at
// all, and reported when not; and an evaluation it falls in writes only the
// modes the clean run wrote there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "hostsim/host.h"
#include "res/description/kestrove.h"
#include "tests/support/frame_round_trip.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

using hostsim::FaultPoint;

struct ScenarioResult {
  std::vector<std::string> faults;  // empty when the run ended sound
  // What each all-or-nothing action left, in order, part by part.
  std::vector<std::vector<std::string>> outcomes;
  // The writes the plug-in made at each evaluation, in order.
  std::vector<std::vector<std::string>> evaluations;
};

int64_t FailuresSoFar(hostsim::Host& host) {
  int64_t failures = 0;
  for (int index = 0; index < hostsim::kFaultPointCount; ++index)
    failures += host.faults().Failures(static_cast<FaultPoint>(index));
  return failures;
}

// What a frame list must be whatever failed: one that a fresh tag reads back
// and saves again byte for byte, as its read entry takes only distinct frames
// of the 32-bit range in ascending order. A round trip the injected failure
// falls in has nothing to show.
std::string FrameListFault(hostsim::Host& host, HostNode* tag) {
  const int64_t failures = FailuresSoFar(host);
  const FrameRoundTrip trip = RoundTripOf(host, tag, false);
  if (FailuresSoFar(host) > failures || !trip.written) return "";
  if (!trip.read) return "a fresh tag does not read the saved list: " + testing::PrintToString(trip.bytes);
  if (!trip.written_again || trip.bytes_again != trip.bytes)
    return "a fresh tag saves the list otherwise: " + testing::PrintToString(trip.bytes);
  return "";
}

// Console lines and host messages that start with one of prefixes: the
// reports of one action's failures.
size_t Reports(hostsim::Host& host, const std::vector<std::string>& prefixes) {
  size_t reports = 0;
  const auto count = [&](const std::string& text) {
    for (const std::string& prefix : prefixes) {
      if (text.rfind(prefix, 0) == 0) ++reports;
    }
  };
  for (const hostsim::Effect& effect : host.effects().all()) {
    if (const auto* line = std::get_if<hostsim::ConsoleLine>(&effect)) count(line->text);
    if (const auto* message = std::get_if<hostsim::HostMessage>(&effect)) count(message->text);
  }
  return reports;
}

// The one point whose call failed, if any has.
std::optional<FaultPoint> FailedPoint(hostsim::Host& host) {
  for (int index = 0; index < hostsim::kFaultPointCount; ++index) {
    if (host.faults().Failures(static_cast<FaultPoint>(index)) > 0) return static_cast<FaultPoint>(index);
  }
  return std::nullopt;
}

// What an action must leave when the failure inside it is at one of points:
// every part from first_part on as it was, and a console line that begins
// with line. An action may have one for each way it can fail.
struct KeptWhole {
  std::vector<FaultPoint> points;
  size_t first_part;
  std::string line;
};

// Actions that are all or nothing, part by part: a bake for each of its two
// parameters of each object it bakes, an added frame, a copy, a save, a load.
// When the injected failure falls inside one, each part must be as it was
// before or as the clean run's full result, and where it stays as it was
// though the clean run changed it, the console or the host says so.
class AllOrNothing {
 public:
  AllOrNothing(hostsim::Host& host, const ScenarioResult* clean, ScenarioResult& result)
      : host_(host), clean_(clean), result_(result) {}

  // report: how the reports of this action's failures begin.
  template <class Snapshot, class Action>
  void Run(const std::string& name, const std::vector<std::string>& report, Snapshot snapshot, Action action,
           const std::vector<KeptWhole>& kept_whole = {}) {
    const std::vector<std::string> before = snapshot();
    const int64_t failures = FailuresSoFar(host_);
    const size_t reports = Reports(host_, report);
    std::vector<size_t> kept_lines;
    for (const KeptWhole& kept : kept_whole) kept_lines.push_back(Reports(host_, {kept.line}));
    action();
    // Counted before the snapshot, which may call the plug-in too.
    const bool failed_inside = FailuresSoFar(host_) > failures;
    const std::vector<std::string> after = snapshot();
    const size_t index = result_.outcomes.size();
    result_.outcomes.push_back(after);
    // Only a failure inside this action leaves the run as the clean one up to it.
    if (clean_ == nullptr || failures > 0 || !failed_inside || index >= clean_->outcomes.size()) return;
    const std::vector<std::string>& full = clean_->outcomes[index];
    for (size_t part = 0; part < after.size() && part < before.size() && part < full.size(); ++part) {
      if (after[part] != before[part] && after[part] != full[part]) {
        result_.faults.push_back(name + " half applied:\n    before " + before[part] + "\n    after  " +
                                 after[part] + "\n    full   " + full[part]);
      } else if (after[part] == before[part] && before[part] != full[part] &&
                 Reports(host_, report) == reports) {
        result_.faults.push_back(name + " failed without a word");
      }
    }
    // A failed answer that is also the true one (no list where the tag has
    // none) leaves the whole action done.
    if (after == full) return;
    const std::optional<FaultPoint> point = FailedPoint(host_);
    for (size_t way = 0; point && way < kept_whole.size(); ++way) {
      const KeptWhole& kept = kept_whole[way];
      if (std::find(kept.points.begin(), kept.points.end(), *point) == kept.points.end()) continue;
      const std::string failure = name + " with " + std::string(hostsim::FaultPointName(*point)) + " failed";
      for (size_t part = kept.first_part; part < after.size() && part < before.size(); ++part) {
        if (after[part] != before[part])
          result_.faults.push_back(failure + " changed part " + std::to_string(part) + ": " + after[part]);
      }
      if (Reports(host_, {kept.line}) == kept_lines[way])
        result_.faults.push_back(failure + " without: " + kept.line);
    }
  }

 private:
  hostsim::Host& host_;
  const ScenarioResult* clean_;
  ScenarioResult& result_;
};

// Evaluations, each checked against the same evaluation of the clean run:
// one that a failed answer falls in writes a part of what the clean run wrote
// there (nothing at all when the tag cannot tell the frame, all but a write
// the host refused), and never another mode. The one exception
// is the rule itself: a listed object gets the modes the tag's object holds,
// so where the host refused a tag's object its mode (the write, or the id or
// library it goes through), the listed objects get the mode that object kept
// from before the evaluation or from its track.
class EvaluationWrites {
 public:
  EvaluationWrites(hostsim::Host& host, const ScenarioResult* clean, ScenarioResult& result)
      : host_(host), clean_(clean), result_(result) {}

  void Evaluate(HostNode* document) {
    Before(document);
    host_.Evaluate(document);
    After("an evaluation");
  }
  void PlayFrames(HostNode* document, int32_t first, int32_t last) {
    const hostsim::FrameObserver observer = {[this, document](const HostNode&, int32_t) { Before(document); },
                                             [this](const HostNode&, int32_t frame) {
                                               After("the evaluation at frame " + std::to_string(frame));
                                             }};
    host_.PlayFrames(document, first, last, &observer);
  }

 private:
  void Before(HostNode* document) {
    failures_ = FailuresSoFar(host_);
    first_effect_ = host_.effects().all().size();
    kept_.clear();
    for (HostNode* object : host_.Objects(document)) {
      if (host_.Tags(object).empty()) continue;
      for (int32_t parameter : {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}) {
        if (const std::optional<int32_t> mode = host_.IntParameter(object, parameter))
          kept_.push_back(std::to_string(parameter) + " = " + std::to_string(*mode));
      }
    }
  }
  void After(const std::string& name) {
    std::vector<std::string> writes;
    std::vector<std::string> values;  // parameter and value of each write
    const std::vector<hostsim::Effect>& effects = host_.effects().all();
    for (size_t index = first_effect_; index < effects.size(); ++index) {
      const auto* write = std::get_if<hostsim::ParameterWrite>(&effects[index]);
      if (write && write->route == hostsim::WriteRoute::kAnimation)
        kept_.push_back(std::to_string(write->id) + " = " + hostsim::DatumText(write->value));
      if (!write || (write->route != hostsim::WriteRoute::kSetParameter &&
                     write->route != hostsim::WriteRoute::kContainer))
        continue;
      values.push_back(std::to_string(write->id) + " = " + hostsim::DatumText(write->value));
      writes.push_back(write->node + " " + values.back());
    }
    const size_t evaluation = result_.evaluations.size();
    result_.evaluations.push_back(writes);
    // Only a failure inside this evaluation leaves the run as the clean one up to it.
    if (clean_ == nullptr || failures_ > 0 || FailuresSoFar(host_) == failures_ ||
        evaluation >= clean_->evaluations.size())
      return;
    const std::optional<FaultPoint> point = FailedPoint(host_);
    const bool refusable = point == FaultPoint::kParameterSet || point == FaultPoint::kParamIdCreate ||
                           point == FaultPoint::kLibraryFind;
    const std::vector<std::string>& full = clean_->evaluations[evaluation];
    // Each write of the clean run answers for one write here.
    std::vector<std::string> unmatched = full;
    for (size_t index = 0; index < writes.size(); ++index) {
      const auto found = std::find(unmatched.begin(), unmatched.end(), writes[index]);
      if (found != unmatched.end()) {
        unmatched.erase(found);
      } else if (!refusable || std::find(kept_.begin(), kept_.end(), values[index]) == kept_.end()) {
        result_.faults.push_back(name + " wrote " + writes[index] + " where the clean run wrote " +
                                 testing::PrintToString(full));
        return;
      }
    }
  }

  hostsim::Host& host_;
  const ScenarioResult* clean_;
  ScenarioResult& result_;
  int64_t failures_ = 0;
  size_t first_effect_ = 0;
  // The modes the tags' objects held before the evaluation and those the
  // host's tracks gave any object in it, as "901 = 1".
  std::vector<std::string> kept_;
};

// The tracks of object that animate parameter, with their keys.
std::string TrackText(hostsim::Host& host, HostNode* object, int32_t parameter) {
  std::string text;
  for (const hostsim::TrackView& track : host.Tracks(object)) {
    if (track.parameter_id != parameter) continue;
    text += "track:";
    for (const hostsim::KeyView& key : track.keys) {
      text += " " + hostsim::TimeText(key.time) + "=" + (key.has_value ? std::to_string(key.value) : "?");
    }
    text += "; ";
  }
  return text;
}

std::string TracksText(hostsim::Host& host, HostNode* object) {
  return TrackText(host, object, HOST_OBJECT_SHOW_IN_EDITOR) +
         TrackText(host, object, HOST_OBJECT_SHOW_IN_RENDER);
}

std::string ObjectsText(hostsim::Host& host) {
  std::string text;
  for (HostNode* document : host.Documents()) {
    text += document->name + ":";
    for (HostNode* object : host.Objects(document))
      text += " " + object->name + "(" + std::to_string(host.Tags(object).size()) + " tags, " +
              TracksText(host, object) + ")";
    text += "; ";
  }
  return text;
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "no file";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the tag saves; "not written" when the injected failure falls in
// the write.
std::string SavedBytesText(hostsim::Host& host, HostNode* tag) {
  std::vector<uint8_t> data;
  if (host.WriteTag(tag, &data) != HOST_ANSWER_TRUE) return "not written";
  return testing::PrintToString(data);
}

// A press of Add frame or Add current frame, which adds one frame or none.
// Add current frame adds none when the document's frame cannot be read: the
// time, the rate, or the id or value they are read through.
void AddOneFrame(AllOrNothing& all_or_nothing, hostsim::Host& host, HostNode* tag, int32_t button) {
  const std::string unreadable = "Cannot read the current frame; nothing was added";
  std::vector<KeptWhole> kept_whole = {
      KeptWhole{{FaultPoint::kAllocation}, 0, "Not enough memory to add frame "}};
  if (button == KESTROVE_ADD_CURRENT) {
    kept_whole.push_back(KeptWhole{{FaultPoint::kDocumentTimeRead, FaultPoint::kFrameRateRead,
                                    FaultPoint::kParamIdCreate, FaultPoint::kValueCreate},
                                   0,
                                   unreadable});
  }
  all_or_nothing.Run(
      "add frame",
      {"Not enough memory to add frame ", "Kestrove could not tell which button was pressed", unreadable},
      [&] { return std::vector<std::string>{SavedBytesText(host, tag)}; },
      [&] { host.PressButton(tag, button); }, kept_whole);
}

// The life of a tag from load to end, as a user works it. Every step copes with
// what an earlier failure left (no tag type, no tag).
ScenarioResult RunScenario(hostsim::Host& host, const std::filesystem::path& file,
                           const ScenarioResult* clean = nullptr) {
  ScenarioResult result;
  AllOrNothing all_or_nothing(host, clean, result);
  EvaluationWrites evaluations(host, clean, result);
  std::filesystem::remove(file);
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
    for (int32_t frame : {9, 2, 5, 5, -1}) {
      host.SetTagParameter(tag, KESTROVE_FRAME, frame);
      AddOneFrame(all_or_nothing, host, tag, KESTROVE_ADD_FRAME);
    }
    host.SetTagParameter(tag, KESTROVE_PATTERN_FROM, 1);
    host.SetTagParameter(tag, KESTROVE_PATTERN_TO, 40);
    host.SetTagParameter(tag, KESTROVE_PATTERN_STEP, 4);
    host.PressButton(tag, KESTROVE_ADD_PATTERN);
    host.SetTagParameter(tag, KESTROVE_SHIFT_BY, -2);
    host.PressButton(tag, KESTROVE_SHIFT_FRAMES);
    // Frame 20 is not listed yet: the first press adds it, the second is refused.
    host.SetTime(document, HostTime{20, 25});
    AddOneFrame(all_or_nothing, host, tag, KESTROVE_ADD_CURRENT);
    AddOneFrame(all_or_nothing, host, tag, KESTROVE_ADD_CURRENT);
    host.SetIncludeList(tag, {sphere, cone, cube});
    evaluations.PlayFrames(document, -2, 10);
    host.SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
    evaluations.PlayFrames(document, 6, 8);
    host.BuildPanel(tag);
    host.SetTagParameter(tag, KESTROVE_FRAME_LIST, 1);
    host.PressButton(tag, KESTROVE_REMOVE_FRAME);
    host.BuildPanel(tag, KESTROVE_START_HIDDEN);
    host.BuildPanel(tag);
    host.SetIncludeList(tag, {cone, cube, sphere, cone});
    host.SetTagParameter(tag, KESTROVE_BAKE_OBJECTS, 1);
    evaluations.Evaluate(document);
    // The listed objects (Cone, Sphere) are baked all or none when the failure
    // is in reading the include list.
    for (const char* bake : {"first bake", "second bake"}) {
      all_or_nothing.Run(
          bake, {"Bake left ", "Kestrove could not tell which button was pressed"},
          [&] {
            return std::vector<std::string>{TrackText(host, cube, HOST_OBJECT_SHOW_IN_EDITOR),
                                            TrackText(host, cube, HOST_OBJECT_SHOW_IN_RENDER),
                                            TrackText(host, cone, HOST_OBJECT_SHOW_IN_EDITOR),
                                            TrackText(host, cone, HOST_OBJECT_SHOW_IN_RENDER),
                                            TrackText(host, sphere, HOST_OBJECT_SHOW_IN_EDITOR),
                                            TrackText(host, sphere, HOST_OBJECT_SHOW_IN_RENDER)};
          },
          [&] { host.PressButton(tag, KESTROVE_CONVERT); },
          {KeptWhole{
              {FaultPoint::kIncludeList, FaultPoint::kCustomData},
              2,
              "Bake left the listed and opposite objects unchanged: the host could not read their lists"}});
    }
    if (copy) {
      std::vector<uint8_t> bytes;
      if (host.WriteTag(tag, &bytes) == HOST_ANSWER_TRUE) host.ReadTag(copy, bytes);
      host.BuildPanel(copy);
      evaluations.PlayFrames(document, 0, 10);
    }
    all_or_nothing.Run(
        "duplicate", {"copy of object"}, [&] { return std::vector<std::string>{ObjectsText(host)}; },
        [&] { host.DuplicateObject(cube, "Cube copy"); });
    bool saved = false;
    all_or_nothing.Run(
        "save", {file.string() + ": not saved"}, [&] { return std::vector<std::string>{FileText(file)}; },
        [&] { saved = host.SaveDocument(document, file); });
    if (saved) {
      HostNode* loaded = nullptr;
      all_or_nothing.Run(
          "load", {file.string() + ": "}, [&] { return std::vector<std::string>{ObjectsText(host)}; },
          [&] { loaded = host.LoadDocument(file); });
      if (loaded) {
        host.SetFrameRate(loaded, 30);
        evaluations.PlayFrames(loaded, 0, 10);
        for (HostNode* object : host.Objects(loaded)) {
          for (HostNode* loaded_tag : host.Tags(object)) host.BuildPanel(loaded_tag);
        }
      }
    }
    evaluations.PlayFrames(document, 4, 6);
  }

  // Gathered first: each round trip adds a document of its own for a while.
  std::vector<HostNode*> live_tags;
  for (HostNode* each_document : host.Documents()) {
    for (HostNode* object : host.Objects(each_document)) {
      for (HostNode* live : host.Tags(object)) {
        if (host.TagInstance(live)) live_tags.push_back(live);
      }
    }
  }
  for (HostNode* live : live_tags) {
    if (std::string fault = FrameListFault(host, live); !fault.empty()) result.faults.push_back(fault);
  }
  host.DeleteNode(document);
  host.Shutdown();

  if (host.HasBreach()) {
    for (const std::string& breach : BreachTexts(host.effects()))
      result.faults.push_back("BREACH: " + breach);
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
  ScenarioResult clean;
  {
    hostsim::Host host;
    clean = RunScenario(host, file);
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
      const ScenarioResult run = RunScenario(host, file, &clean);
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

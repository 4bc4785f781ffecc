// Turns each input into a sequence of host actions and plays it twice: on the
// real plug-in through the stand-in host, and on the reference model. Any
// difference in the recorded effects, the panel or the tracks aborts, as does
// a host rule broken or a host block or object left behind.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/effect_lines.h"
#include "fuzz/started_host.h"
#include "fuzz/tag_model.h"
#include "hostsim/host.h"
#include "source/plugin_id.h"

namespace kestrove_fuzz {
namespace {

constexpr int32_t kTagType = KESTROVE_PLUGIN_ID;
constexpr size_t kMostObjects = 8;
constexpr size_t kMostActions = 96;
constexpr uint8_t kActions = 24;
// Codes from 240, past the last whole round of kActions, name the tag by their
// offset and the later action by the next byte; the codes below keep their
// meaning, and with it the seeds theirs.
constexpr uint8_t kFirstLaterCode = 240;
constexpr uint8_t kLaterActions = 16;
constexpr int32_t kObjectsList = 1020, kOppositeList = 1032;
// A pattern may list up to 100000 frames; baking that many (for each listed object)
// takes seconds, so longer lists are not baked here.
constexpr size_t kMostBakedFrames = 2048;
// A press of Add frames that would list more than this many frames, but no
// more than the press's own limit, is left out: every later step would go
// through tens of thousands of frames, and the run would make a few inputs a
// second instead of hundreds. The refusals past the limit stay in: they add
// nothing. The tests list exactly the limit.
constexpr int64_t kMostPatternFrames = 4096;

// Reads the input a byte at a time; past the end every read is 0.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return position_ >= size_; }
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  int32_t Word() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | Byte();
    return static_cast<int32_t>(word);
  }
  // Mostly small frames, so that frames meet; sometimes the ends of the range.
  int32_t Frame() {
    const uint8_t pick = Byte();
    if (pick < 208) return static_cast<int32_t>(pick % 52) - 8;
    static const int32_t kEdges[] = {INT32_MIN,   INT32_MIN + 1, INT32_MAX,   INT32_MAX - 1, 2147483520,
                                     -2147483520, 2147483519,    -2147483519, 1000000,       -1000000,
                                     2147483640,  -2147483640,   600,         -600,          86400};
    if (pick < 240) return kEdges[pick % (sizeof(kEdges) / sizeof(kEdges[0]))];
    return Word();
  }
  // Mostly a short span after from, so that a pattern adds a few frames;
  // sometimes any frame, before from or far enough to pass the limit of a press.
  int32_t PatternEnd(int32_t from) {
    const uint8_t pick = Byte();
    if (pick < 192)
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + pick % 64 - 4, INT32_MIN, INT32_MAX));
    return Frame();
  }
  // Mostly a few frames; sometimes none, backwards, or steps around the limit
  // of a press over -1000000..1000000 (20 gives 100001 frames).
  int32_t PatternStep() {
    const uint8_t pick = Byte();
    if (pick < 208) return static_cast<int32_t>(pick % 12) + 1;
    static const int32_t kEdges[] = {0, -1, -10, INT32_MIN, INT32_MAX, 20, 1000, 1000000, 1000001};
    if (pick < 240) return kEdges[pick % (sizeof(kEdges) / sizeof(kEdges[0]))];
    return Word();
  }
  // Mostly a short move either way; sometimes one that takes small frames
  // just to, or past, the ends of the range.
  int32_t Shift() {
    const uint8_t pick = Byte();
    if (pick < 208) return static_cast<int32_t>(pick % 41) - 20;
    static const int32_t kEdges[] = {INT32_MIN,      INT32_MAX,     INT32_MIN + 1,  INT32_MAX - 1,
                                     INT32_MAX - 43, INT32_MIN + 8, INT32_MAX - 44, INT32_MIN + 9,
                                     1000000,        -1000000};
    if (pick < 240) return kEdges[pick % (sizeof(kEdges) / sizeof(kEdges[0]))];
    return Word();
  }
  // Mostly a value of a drop-down of count entries; sometimes one past its
  // ends, low bytes in range among them.
  int32_t Choice(int32_t count) {
    const uint8_t pick = Byte();
    if (pick < 192) return pick % count;
    static const int32_t kOutside[] = {-1, 2, 3, 256, 257, 258, -256, 65537, INT32_MIN, INT32_MAX, -2};
    if (pick < 240) return kOutside[pick % (sizeof(kOutside) / sizeof(kOutside[0]))];
    return Word();
  }
  // Mostly a few frames either way; sometimes the description's limits, just
  // past them, or so far that the k-th object's frame leaves the range.
  int32_t Delay() {
    const uint8_t pick = Byte();
    if (pick < 192) return static_cast<int32_t>(pick % 13) - 6;
    static const int32_t kEdges[] = {10000,      -10000,        10001,      -10001,      INT32_MAX,
                                     INT32_MIN,  INT32_MIN + 1, 1073741824, -1073741824, 715827883,
                                     -715827883, 1000000,       -1000000,   2147483600};
    if (pick < 240) return kEdges[pick % (sizeof(kEdges) / sizeof(kEdges[0]))];
    return Word();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

struct HostRun {
  std::unique_ptr<hostsim::Host> host;
  size_t baseline_blocks = 0;
  size_t baseline_objects = 0;
};

HostRun& TheHost() {
  static HostRun run;
  return run;
}

// The first line at which the host's effects and the model's part, for the
// report's first line: the lists in full can run to hundreds of lines.
std::string FirstDifference(const std::vector<std::string>& host, const std::vector<std::string>& model) {
  size_t at = 0;
  while (at < host.size() && at < model.size() && host[at] == model[at]) ++at;
  const auto side = [at](const std::vector<std::string>& lines) {
    return at < lines.size() ? "\"" + lines[at] + "\"" : std::string("nothing more");
  };
  return "first difference at effect " + std::to_string(at + 1) + ": host " + side(host) + ", model " +
         side(model);
}

[[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& trail) {
  std::fprintf(stderr, "\n*** tag differential: %s\n--- actions:\n", what.c_str());
  for (const std::string& step : trail) std::fprintf(stderr, "  %s\n", step.c_str());
  std::fflush(stderr);
  std::abort();
}

// One input's scene, on both sides.
class Session {
 public:
  explicit Session(hostsim::Host& host) : host_(host) {
    document_ = host_.CreateDocument("Scene");
    host_.SetFrameRate(document_, 25);
    host_.SetTime(document_, HostTime{0, 1});
    AddObject("Cube");
    AddTag(0);
  }

  void Run(InputReader& input) {
    Compare();
    for (size_t step = 0; step < kMostActions && !input.AtEnd(); ++step) {
      Act(input);
      Compare();
    }
    for (size_t object = 0; object < nodes_.size(); ++object) CompareTracks(object);
  }

  void End() {
    host_.DeleteNode(document_);
    if (host_.HasBreach()) Fail("host rule broken: " + FirstBreach(host_.effects()), trail_);
    HostRun& run = TheHost();
    if (host_.allocator().LiveCount() != run.baseline_blocks) Fail("host blocks left behind", trail_);
    if (host_.LivePluginObjects().Total() != run.baseline_objects) Fail("host objects left behind", trail_);
    if (host_.LiveTagInstances() != 0) Fail("tag instances left behind", trail_);
  }

 private:
  int AddObject(const std::string& name) {
    nodes_.push_back(host_.CreateObject(document_, name));
    return model_.CreateObject(name);
  }

  void AddTag(int object) {
    tag_nodes_.push_back(host_.CreateTag(nodes_[object], kTagType));
    if (tag_nodes_.back() == nullptr) Fail("the host made no tag", trail_);
    model_.CreateTag(object);
  }

  std::vector<int> LiveTags() const {
    std::vector<int> live;
    for (size_t tag = 0; tag < model_.tags().size(); ++tag) {
      if (model_.tags()[tag].alive) live.push_back(static_cast<int>(tag));
    }
    return live;
  }
  std::vector<int> LiveObjects() const {
    std::vector<int> live;
    for (size_t object = 0; object < model_.objects().size(); ++object) {
      if (model_.objects()[object].alive) live.push_back(static_cast<int>(object));
    }
    return live;
  }

  void Note(const std::string& step) { trail_.push_back(step); }

  void SetParameter(int tag, int32_t id, int32_t value) {
    Note("tag " + std::to_string(tag) + " set " + std::to_string(id) + " = " + std::to_string(value));
    host_.SetTagParameter(tag_nodes_[tag], id, value);
    model_.SetTagParameter(tag, id, value);
  }

  void Press(int tag, int32_t button) {
    if (button == 1012 && !model_.CurrentFrame()) return;
    if (button == 1024 && LongPattern(model_.tags()[tag])) return;
    Note("tag " + std::to_string(tag) + " press " + std::to_string(button));
    if (host_.PressButton(tag_nodes_[tag], button) != 1) Fail("a press answered false", trail_);
    model_.PressButton(tag, button);
  }

  // The pattern as the tag holds it has more frames than a run here lists,
  // and not more than a press takes.
  static bool LongPattern(const ModelTag& tag) {
    if (tag.pattern_from > tag.pattern_to || tag.pattern_every < 1) return false;
    const int64_t count = (int64_t{tag.pattern_to} - tag.pattern_from) / tag.pattern_every + 1;
    return count > kMostPatternFrames && count <= 100000 + static_cast<int64_t>(tag.frames.size());
  }

  void SetTime(int64_t numerator, int64_t denominator) {
    Note("time " + std::to_string(numerator) + "/" + std::to_string(denominator));
    host_.SetTime(document_, HostTime{static_cast<double>(numerator), static_cast<double>(denominator)});
    model_.SetTime(Fraction{numerator, denominator});
  }

  // The time of frame at the document's rate, kept on a positive denominator.
  void SetTimeOfFrame(int32_t frame) {
    if (rate_ > 0) SetTime(frame, rate_);
    if (rate_ < 0) SetTime(-static_cast<int64_t>(frame), -static_cast<int64_t>(rate_));
    if (rate_ == 0) SetTime(frame, 1);
  }

  void Evaluate() {
    if (!model_.CurrentFrame()) return;
    Note("evaluate");
    host_.Evaluate(document_);
    model_.Evaluate();
  }

  struct PanelRequest {
    std::optional<int32_t> id;
    int32_t data_type;
    int32_t creator;
  };

  void BuildPanel(int tag, const PanelRequest& request) {
    Note("tag " + std::to_string(tag) + " panel " + (request.id ? std::to_string(*request.id) : "all"));
    const hostsim::Panel panel =
        host_.BuildPanel(tag_nodes_[tag], request.id, request.data_type, request.creator);
    const ModelPanel expected = model_.BuildPanel(tag, request.id);
    if (!panel.built || panel.hook_answer != 1 || panel.flags != HOST_DESCRIPTION_LOADED)
      Fail("the panel was not built and loaded", trail_);
    std::map<int32_t, std::string> entries;
    for (const hostsim::PanelParameter& parameter : panel.parameters) {
      if (parameter.id != 1013) continue;
      for (const hostsim::CycleEntry& entry : parameter.entries) entries[entry.key] = entry.label;
    }
    if (entries != expected.entries) {
      std::string both = "panel entries differ:";
      for (const auto& [key, label] : entries)
        both += "\n    host  " + std::to_string(key) + " \"" + label + "\"";
      for (const auto& [key, label] : expected.entries)
        both += "\n    model " + std::to_string(key) + " \"" + label + "\"";
      Fail(both, trail_);
    }
  }

  std::vector<HostNode*> Nodes(const std::vector<int>& objects) const {
    std::vector<HostNode*> nodes;
    for (int object : objects) nodes.push_back(nodes_[object]);
    return nodes;
  }

  void Include(int tag, int32_t list, const std::vector<int>& members) {
    Note("tag " + std::to_string(tag) + " include " + ListName(list) + std::to_string(members.size()) +
         " objects");
    host_.SetIncludeList(tag_nodes_[tag], Nodes(members), HostList(list));
    model_.SetIncludeList(tag, list, members);
  }

  void IncludeAlso(int tag, int32_t list, int object) {
    Note("tag " + std::to_string(tag) + " include " + ListName(list) + "also " + std::to_string(object));
    host_.AppendToIncludeList(tag_nodes_[tag], nodes_[object], HostList(list));
    model_.AppendToIncludeList(tag, list, object);
  }

  void IncludeWithout(int tag, int32_t list, int object) {
    Note("tag " + std::to_string(tag) + " include " + ListName(list) + "without " + std::to_string(object));
    host_.RemoveFromIncludeList(tag_nodes_[tag], nodes_[object], HostList(list));
    model_.RemoveFromIncludeList(tag, list, object);
  }

  void DropInclude(int tag, int32_t list) {
    Note("tag " + std::to_string(tag) + " drop " + ListName(list) + "include list");
    host_.DropIncludeList(tag_nodes_[tag], HostList(list));
    model_.DropIncludeList(tag, list);
  }

  // The Objects list is the host's default list, reached as the first actions
  // always reached it; the Opposite list is named.
  static std::optional<int32_t> HostList(int32_t list) {
    return list == kObjectsList ? std::nullopt : std::optional<int32_t>(list);
  }
  static std::string ListName(int32_t list) { return list == kObjectsList ? "" : "opposite "; }

  std::vector<int> PickObjects(InputReader& input, const std::vector<int>& objects) {
    std::vector<int> members;
    const uint8_t count = input.Byte() % 5;
    for (uint8_t i = 0; i < count; ++i) members.push_back(objects[input.Byte() % objects.size()]);
    return members;
  }

  // Switch, Shown as, Delay, Pattern, Seed, Shortest gap and Order with any
  // value, the Opposite list's edits, and objects in both lists.
  void ActLater(int tag, InputReader& input, const std::vector<int>& objects) {
    const auto pick_object = [&] { return objects[input.Byte() % objects.size()]; };
    switch (input.Byte() % kLaterActions) {
      case 0:
        SetParameter(tag, 1029, input.Choice(3));
        break;
      case 1:
        SetParameter(tag, 1030, input.Choice(2));
        break;
      case 2:
        SetParameter(tag, 1031, input.Delay());
        break;
      case 3:
        Include(tag, kOppositeList, PickObjects(input, objects));
        break;
      case 4:
        IncludeAlso(tag, kOppositeList, pick_object());
        break;
      case 5:
        IncludeWithout(tag, kOppositeList, pick_object());
        break;
      case 6:
        DropInclude(tag, kOppositeList);
        break;
      case 7: {
        // One object into both lists, in either order.
        const int object = pick_object();
        const bool opposite_first = input.Byte() % 2 == 1;
        IncludeAlso(tag, opposite_first ? kOppositeList : kObjectsList, object);
        IncludeAlso(tag, opposite_first ? kObjectsList : kOppositeList, object);
        break;
      }
      case 8: {
        // Both lists the same objects.
        const std::vector<int> members = PickObjects(input, objects);
        Include(tag, kObjectsList, members);
        Include(tag, kOppositeList, members);
        break;
      }
      case 9: {
        // A staggered group: a delay, then the bake with the objects.
        SetParameter(tag, 1031, input.Delay());
        SetParameter(tag, 1028, 1);
        if (model_.tags()[tag].frames.size() <= kMostBakedFrames) Press(tag, 1014);
        break;
      }
      case 10: {
        static const PanelRequest kRequests[] = {{1029, 0, 0}, {1030, 0, 0}, {1031, 0, 0}, {1032, 0, 0}};
        BuildPanel(tag, kRequests[input.Byte() % 4]);
        break;
      }
      case 11:
        Press(tag, 1029 + input.Byte() % 4);
        break;
      case 12:
        SetParameter(tag, 1033, input.Choice(2));
        break;
      case 13:
        SetParameter(tag, 1034, input.Byte() < 192 ? input.Byte() % 8 : input.Word());
        break;
      case 14:
        SetParameter(tag, 1035, input.PatternStep());
        break;
      case 15:
        SetParameter(tag, 1036, input.Choice(3));
        break;
    }
  }

  void Act(InputReader& input) {
    const uint8_t code = input.Byte();
    const std::vector<int> tags = LiveTags();
    const std::vector<int> objects = LiveObjects();
    if (code >= kFirstLaterCode) {
      if (!tags.empty()) ActLater(tags[(code - kFirstLaterCode) % tags.size()], input, objects);
      return;
    }
    const uint8_t action = code % kActions;
    const int tag = tags.empty() ? -1 : tags[(code / kActions) % tags.size()];
    const auto pick_object = [&] { return objects[input.Byte() % objects.size()]; };
    // Actions 16 to 20 are the document's; the others need a tag.
    if (tag < 0 && (action < 16 || action > 20)) return;
    switch (action) {
      case 0:
        SetParameter(tag, 1009, input.Frame());
        break;
      case 1:
        SetParameter(tag, 1009, input.Frame());
        Press(tag, 1010);
        break;
      case 2:
        Press(tag, 1010);
        break;
      case 3:
        Press(tag, 1012);
        break;
      case 4:
        SetParameter(tag, 1013, static_cast<int32_t>(input.Byte() % 12) - 2);
        Press(tag, 1011);
        break;
      case 5:
        Press(tag, 1011);
        break;
      case 6:
        if (model_.tags()[tag].frames.size() <= kMostBakedFrames) Press(tag, 1014);
        break;
      case 7: {
        static const int32_t kStates[] = {0, 1, 1, 0, 2, -1};
        SetParameter(tag, 1008, kStates[input.Byte() % 6]);
        break;
      }
      case 8: {
        static const int32_t kOthers[] = {1008, 1009, 1013, 1020, 0, 5000};
        const uint8_t which = input.Byte();
        if (which % 2 == 0) {
          Press(tag, kOthers[(which / 2) % 6]);
        } else {
          Note("tag " + std::to_string(tag) + " message 17");
          host_.SendMessage(tag_nodes_[tag], 17, nullptr);
        }
        break;
      }
      case 9: {
        static const PanelRequest kRequests[] = {{std::nullopt, 0, 0}, {1013, 0, 0}, {1013, 15, 0},
                                                 {1013, 19, 7},        {1008, 0, 0}, {1020, 0, 0},
                                                 {4000, 0, 0}};
        BuildPanel(tag, kRequests[input.Byte() % (sizeof(kRequests) / sizeof(kRequests[0]))]);
        break;
      }
      case 10:
        Include(tag, kObjectsList, PickObjects(input, objects));
        break;
      case 11:
        IncludeAlso(tag, kObjectsList, pick_object());
        break;
      case 12:
        IncludeWithout(tag, kObjectsList, pick_object());
        break;
      case 13:
        DropInclude(tag, kObjectsList);
        break;
      case 14: {
        // The list of one tag written to a stream and read into another.
        int other = -1;
        for (int candidate : tags) {
          if (candidate != tag) other = candidate;
        }
        if (other < 0) {
          if (nodes_.size() >= kMostObjects) break;
          Note("copy object");
          AddTag(AddObject("Copy"));
          other = static_cast<int>(model_.tags().size()) - 1;
        }
        Note("copy tag " + std::to_string(tag) + " to tag " + std::to_string(other));
        std::vector<uint8_t> bytes;
        if (host_.WriteTag(tag_nodes_[tag], &bytes) != 1 || host_.ReadTag(tag_nodes_[other], bytes) != 1)
          Fail("a list did not copy", trail_);
        model_.CopyList(tag, other);
        break;
      }
      case 15: {
        // Playback forward, a scrub backward, or a run of jumps.
        const int first = input.Frame() % 64;
        const uint8_t how = input.Byte();
        const int count = how % 12;
        if (rate_ <= 0) break;
        if (how / 12 % 3 == 0) {
          Note("play " + std::to_string(first) + " to " + std::to_string(first + count));
          host_.PlayFrames(document_, first, first + count);
          for (int frame = first; frame <= first + count; ++frame) {
            model_.SetTime(Fraction{frame, rate_});
            model_.Evaluate();
          }
        } else if (how / 12 % 3 == 1) {
          Note("scrub back from " + std::to_string(first + count) + " to " + std::to_string(first));
          for (int frame = first + count; frame >= first; --frame) {
            SetTimeOfFrame(frame);
            Evaluate();
          }
        } else {
          for (int jump = 0; jump <= count; ++jump) {
            SetTimeOfFrame(input.Frame());
            Evaluate();
          }
        }
        break;
      }
      case 16:
        SetTimeOfFrame(input.Frame());
        Evaluate();
        break;
      case 17:
        Evaluate();
        break;
      case 18: {
        const int64_t numerator = static_cast<int16_t>(input.Byte() << 8 | input.Byte());
        SetTime(numerator, input.Byte() % 60 + 1);
        break;
      }
      case 19: {
        static const int32_t kRates[] = {25, 24, 30, 60, 1, 0, -25, 1000};
        rate_ = kRates[input.Byte() % 8];
        Note("rate " + std::to_string(rate_));
        host_.SetFrameRate(document_, rate_);
        model_.SetFrameRate(rate_);
        break;
      }
      case 20: {
        const uint8_t which = input.Byte();
        if (which % 2 == 0 && nodes_.size() < kMostObjects) {
          const std::string name = "O" + std::to_string(nodes_.size());
          Note("create " + name);
          AddObject(name);
        } else if (objects.size() > 1) {
          const int object = objects[which / 2 % objects.size()];
          Note("delete object " + std::to_string(object));
          host_.DeleteNode(nodes_[object]);
          model_.DeleteObject(object);
        }
        break;
      }
      case 21: {
        static const int32_t kStates[] = {0, 1, 1, 0, 2, -1};
        const uint8_t which = input.Byte();
        if (which % 5 == 0) SetParameter(tag, 1021, input.Frame());
        if (which % 5 == 1) SetParameter(tag, 1022, input.Frame());
        if (which % 5 == 2) SetParameter(tag, 1023, input.PatternStep());
        if (which % 5 == 3) SetParameter(tag, 1025, input.Shift());
        if (which % 5 == 4) SetParameter(tag, 1028, kStates[input.Byte() % 6]);
        break;
      }
      case 22: {
        const int32_t from = input.Frame();
        SetParameter(tag, 1021, from);
        SetParameter(tag, 1022, input.PatternEnd(from));
        SetParameter(tag, 1023, input.PatternStep());
        Press(tag, 1024);
        break;
      }
      case 23: {
        const uint8_t which = input.Byte();
        if (which % 4 == 0) Press(tag, 1024);
        if (which % 4 == 1) Press(tag, 1026);
        if (which % 4 == 2) {
          SetParameter(tag, 1025, input.Shift());
          Press(tag, 1026);
        }
        if (which % 4 == 3) Press(tag, 1027);
        break;
      }
    }
  }

  void Compare() {
    std::vector<std::string> seen;
    for (const hostsim::Effect& effect : host_.effects().all()) {
      if (std::optional<std::string> line = EffectLine(effect)) seen.push_back(*line);
    }
    host_.effects().Clear();
    std::vector<std::string>& expected = model_.effects();
    if (seen != expected) {
      std::string both = "effects differ after the last action, " + FirstDifference(seen, expected) + ":";
      for (const std::string& line : seen) both += "\n    host  " + line;
      for (const std::string& line : expected) both += "\n    model " + line;
      Fail(both, trail_);
    }
    expected.clear();
  }

  void CompareTracks(size_t object) {
    const ModelObject& modelled = model_.objects()[object];
    if (!modelled.alive) return;
    const std::vector<hostsim::TrackView> tracks = host_.Tracks(nodes_[object]);
    bool same = tracks.size() == modelled.tracks.size();
    for (size_t t = 0; same && t < tracks.size(); ++t) {
      const ModelTrack& track = modelled.tracks[t];
      same = tracks[t].parameter_id == track.parameter && tracks[t].keys.size() == track.keys.size();
      for (size_t k = 0; same && k < track.keys.size(); ++k) {
        const hostsim::KeyView& key = tracks[t].keys[k];
        same = key.has_value && key.value == track.keys[k].value &&
               key.time.numerator == static_cast<double>(track.keys[k].time.numerator) &&
               key.time.denominator == static_cast<double>(track.keys[k].time.denominator);
      }
    }
    if (!same) Fail("tracks of " + modelled.name + " differ", trail_);
  }

  hostsim::Host& host_;
  TagModel model_;
  HostNode* document_ = nullptr;
  std::vector<HostNode*> nodes_;      // by model object index
  std::vector<HostNode*> tag_nodes_;  // by model tag index
  int32_t rate_ = 25;
  std::vector<std::string> trail_;
};

}  // namespace
}  // namespace kestrove_fuzz

// The plug-in is loaded and started once: the real host keeps a library for
// its whole run, and each input works in a document of its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kestrove_fuzz::HostRun& run = kestrove_fuzz::TheHost();
  run.host = kestrove_fuzz::StartedHost(KESTROVE_PLUGIN_PATH);
  run.baseline_blocks = run.host->allocator().LiveCount();
  run.baseline_objects = run.host->LivePluginObjects().Total();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hostsim::Host& host = *kestrove_fuzz::TheHost().host;
  host.effects().Clear();
  kestrove_fuzz::InputReader input(data, size);
  kestrove_fuzz::Session session(host);
  session.Run(input);
  session.End();
  return 0;
}

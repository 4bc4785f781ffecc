// Everything the host sees the plug-in do, in order. The log is the oracle of
// the tests and what the CLI prints, as text lines or as JSON lines.
#ifndef KESTROVE_HOSTSIM_EFFECTS_H
#define KESTROVE_HOSTSIM_EFFECTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/scene/datum.h"

namespace hostsim {

enum class EffectKind {
  kConsoleLine,        // text
  kParameterWrite,     // node, id, value, text: the route ("set_parameter", "container", "user", "animation")
  kDirtyMark,          // node, number: the flags
  kCritical,           // text, file, line
  kHostMessage,        // text: an error the host reports
  kTrackChange,        // node: the object, id, text: "inserted" or "removed"
  kKeyChange,          // node: the object, id, time, value, text: "added" or "value set"
  kRegistration,       // id, node: the plug-in's name, number: 1 accepted / 0 refused, text: the reason
  kAllocationFailure,  // number: size, file, line
  kFaultInjected,      // node: the point's name, number: its call count
  kResourceFreed,      // number: the value handed back
  kBreach,             // text: the lifecycle or handle rule the plug-in broke
};

struct Effect {
  EffectKind kind = EffectKind::kHostMessage;
  std::string node;
  int32_t id = 0;
  Datum value;
  std::optional<HostTime> time;
  int64_t number = 0;
  std::string text;
  std::string file;
  int32_t line = 0;
  // The document of node, for effects on a document's node; empty otherwise
  // (and for a track not yet inserted).
  std::string document;
  // Track and key changes: the frame rate of that document, to give a key its
  // frame; 0 when the track is in none.
  int32_t frame_rate = 0;
};

// Stable name of a kind, such as "parameter_write"; the "kind" of the JSON form.
std::string EffectKindName(EffectKind kind);
// One human-readable line, such as "write Cube 901 = 1 (set_parameter)".
std::string EffectText(const Effect& effect);
// One JSON object on one line, such as
// {"kind":"parameter_write","node":"Cube","id":901,"value":1,"route":"set_parameter"};
// with "document" when the effect has one.
std::string EffectJson(const Effect& effect);

constexpr size_t kEffectKindCount = static_cast<size_t>(EffectKind::kBreach) + 1;

// By default the log keeps every effect, for tests and tools that read them
// back. A sink is told of each effect as it is recorded; a log that keeps
// none only counts them, so that a program that shows effects as they come
// (the CLI) holds none of them, however long it runs.
class EffectLog {
 public:
  using Sink = std::function<void(const Effect&)>;

  void Record(Effect effect) {
    ++counts_[static_cast<size_t>(effect.kind)];
    if (sink_) sink_(effect);
    if (keeping_) effects_.push_back(std::move(effect));
  }
  // Replaces the sink (an empty one: none).
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Whether effects recorded from now on are kept; those kept stay.
  void SetKeeping(bool keeping) { keeping_ = keeping; }

  // The kept effects, in order.
  const std::vector<Effect>& all() const { return effects_; }
  std::vector<Effect> OfKind(EffectKind kind) const;
  // Effects of the kind recorded since the last Clear, kept or not.
  size_t Count(EffectKind kind) const { return counts_[static_cast<size_t>(kind)]; }
  // The text forms of the kept effects of one kind (all kinds when none is given).
  std::vector<std::string> Texts(std::optional<EffectKind> kind = std::nullopt) const;
  void Clear() {
    effects_.clear();
    counts_.fill(0);
  }
  // Room for count effects, so that a measured run does not pay for the log's growth.
  void Reserve(size_t count) { effects_.reserve(count); }

 private:
  std::vector<Effect> effects_;
  std::array<size_t, kEffectKindCount> counts_{};
  Sink sink_;
  bool keeping_ = true;
};

}  // namespace hostsim

#endif

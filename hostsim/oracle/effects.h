// Everything the host sees the plug-in do, in order. The log is the oracle of
// the tests and what the CLI prints, as text lines or as JSON lines.
#ifndef KESTROVE_HOSTSIM_EFFECTS_H
#define KESTROVE_HOSTSIM_EFFECTS_H

#include <cstdint>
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

class EffectLog {
 public:
  void Record(Effect effect) { effects_.push_back(std::move(effect)); }
  const std::vector<Effect>& all() const { return effects_; }
  std::vector<Effect> OfKind(EffectKind kind) const;
  size_t Count(EffectKind kind) const;
  // The text forms of the effects of one kind (all kinds when none is given).
  std::vector<std::string> Texts(std::optional<EffectKind> kind = std::nullopt) const;
  void Clear() { effects_.clear(); }
  // Room for count effects, so that a measured run does not pay for the log's growth.
  void Reserve(size_t count) { effects_.reserve(count); }

 private:
  std::vector<Effect> effects_;
};

}  // namespace hostsim

#endif

// One text line per recorded effect, the common form in which the stand-in
// host's log and the reference model's predictions are compared.
#ifndef KESTROVE_FUZZ_EFFECT_LINES_H
#define KESTROVE_FUZZ_EFFECT_LINES_H

#include <cstdint>
#include <optional>
#include <string>

#include "hostsim/oracle/effects.h"

namespace kestrove_fuzz {

inline std::string WriteLine(const std::string& node, int32_t id, int32_t value, const std::string& route) {
  return "write " + node + " " + std::to_string(id) + " = " + std::to_string(value) + " " + route;
}
inline std::string ConsoleLine(const std::string& text) {
  return "line " + text;
}
inline std::string DirtyLine(const std::string& node, int64_t flags) {
  return "dirty " + node + " " + std::to_string(flags);
}
inline std::string TrackLine(const std::string& object, int32_t parameter, const std::string& change) {
  return "track " + object + " " + std::to_string(parameter) + " " + change;
}
inline std::string KeyLine(const std::string& object, int32_t parameter, const HostTime& time,
                           std::optional<int32_t> value, const std::string& change) {
  return "key " + object + " " + std::to_string(parameter) + " " + hostsim::TimeText(time) + " = " +
         (value ? std::to_string(*value) : std::string("-")) + " " + change;
}
inline std::string CriticalLine(const std::string& text) {
  return "critical " + text;
}

// The line of a host effect, or nothing for kinds the comparison leaves out
// (the host's own messages, injected faults).
inline std::optional<std::string> EffectLine(const hostsim::Effect& effect) {
  using hostsim::EffectKind;
  switch (effect.kind) {
    case EffectKind::kConsoleLine:
      return ConsoleLine(effect.text);
    case EffectKind::kParameterWrite:
      return "write " + effect.node + " " + std::to_string(effect.id) + " = " +
             hostsim::DatumText(effect.value) + " " + effect.text;
    case EffectKind::kDirtyMark:
      return DirtyLine(effect.node, effect.number);
    case EffectKind::kTrackChange:
      return TrackLine(effect.node, effect.id, effect.text);
    case EffectKind::kKeyChange: {
      const auto* value = std::get_if<int32_t>(&effect.value);
      return KeyLine(effect.node, effect.id, effect.time.value_or(HostTime{0, 0}),
                     value ? std::optional<int32_t>(*value) : std::nullopt, effect.text);
    }
    case EffectKind::kCritical:
      return CriticalLine(effect.text);
    case EffectKind::kBreach:
      return "breach " + effect.text;
    default:
      return std::nullopt;
  }
}

}  // namespace kestrove_fuzz

#endif

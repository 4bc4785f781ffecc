// One text line per recorded effect, the common form in which the stand-in
// host's log and the reference model's predictions are compared; routes and
// changes in the words of the program's output.
#ifndef KESTROVE_FUZZ_EFFECT_LINES_H
#define KESTROVE_FUZZ_EFFECT_LINES_H

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hostsim/cli/effect_words.h"
#include "hostsim/oracle/effects.h"

namespace kestrove_fuzz {

inline std::string WriteLine(const std::string& node, int32_t id, const std::string& value,
                             hostsim::WriteRoute route) {
  return "write " + node + " " + std::to_string(id) + " = " + value + " " + kestrove_cli::RouteName(route);
}
inline std::string WriteLine(const std::string& node, int32_t id, int32_t value, hostsim::WriteRoute route) {
  return WriteLine(node, id, std::to_string(value), route);
}
inline std::string ConsoleLine(const std::string& text) {
  return "line " + text;
}
inline std::string DirtyLine(const std::string& node, int64_t flags) {
  return "dirty " + node + " " + std::to_string(flags);
}
inline std::string TrackLine(const std::string& object, int32_t parameter, hostsim::TrackAction action) {
  return "track " + object + " " + std::to_string(parameter) + " " + kestrove_cli::TrackActionName(action);
}
inline std::string KeyLine(const std::string& object, int32_t parameter, const HostTime& time,
                           std::optional<int32_t> value, hostsim::KeyAction action) {
  return "key " + object + " " + std::to_string(parameter) + " " + hostsim::TimeText(time) + " = " +
         (value ? std::to_string(*value) : std::string("-")) + " " + kestrove_cli::KeyActionName(action);
}
inline std::string CriticalLine(const std::string& text) {
  return "critical " + text;
}

// The line of a host effect, or nothing for kinds the comparison leaves out
// (the host's own messages, injected faults, registrations, ...).
struct EffectLineOf {
  std::optional<std::string> operator()(const hostsim::ConsoleLine& line) const {
    return ConsoleLine(line.text);
  }
  std::optional<std::string> operator()(const hostsim::ParameterWrite& write) const {
    // The value arrives as a datum and is turned into text by DatumText. A line built from an
    // int32_t matches this one only where DatumText writes the integer as std::to_string does.
    return WriteLine(write.node, write.id, hostsim::DatumText(write.value), write.route);
  }
  std::optional<std::string> operator()(const hostsim::DirtyMark& mark) const {
    return DirtyLine(mark.node, mark.flags);
  }
  std::optional<std::string> operator()(const hostsim::TrackChange& change) const {
    return TrackLine(change.object, change.id, change.action);
  }
  std::optional<std::string> operator()(const hostsim::KeyChange& change) const {
    // get_if gives null when the key holds something other than an int32_t. Such a key then prints
    // "-", so two keys that differ only in non-integer values give the same line.
    const auto* value = std::get_if<int32_t>(&change.value);
    return KeyLine(change.object, change.id, change.time,
                   value ? std::optional<int32_t>(*value) : std::nullopt, change.action);
  }
  std::optional<std::string> operator()(const hostsim::Critical& critical) const {
    return CriticalLine(critical.text);
  }
  std::optional<std::string> operator()(const hostsim::Breach& breach) const {
    return "breach " + breach.text;
  }
  // Overload resolution prefers the exact non-template overloads above, so this one takes only the
  // remaining kinds. An effect kind newly added to the variant lands here without a compile error
  // and stays out of the comparison until it gets an overload.
  template <typename LeftOut>
  std::optional<std::string> operator()(const LeftOut&) const {
    return std::nullopt;
  }
};

inline std::optional<std::string> EffectLine(const hostsim::Effect& effect) {
  // The visitor has no state, so a line depends on nothing but its own effect.
  return std::visit(EffectLineOf{}, effect);
}

// The text of the first breach the log kept; empty when none.
inline std::string FirstBreach(const hostsim::EffectLog& effects) {
  const std::vector<hostsim::Breach> breaches = effects.Of<hostsim::Breach>();
  // front() is valid only on a non-empty list, hence the test first. The text is returned by
  // value, so it outlives the local list.
  return breaches.empty() ? std::string() : breaches.front().text;
}

}  // namespace kestrove_fuzz

#endif

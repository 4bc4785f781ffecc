#include "hostsim/cli/effect_lines.h"

#include "hostsim/scene/datum.h"

namespace kestrove_cli {

namespace {

using hostsim::Effect;
using hostsim::EffectKind;

bool IsKeyOf(const Effect& effect, const std::string& node, int32_t id) {
  return effect.kind == EffectKind::kKeyChange && effect.node == node && effect.id == id;
}

bool IsTrackChange(const Effect& effect, const Effect& key, const char* change) {
  return effect.kind == EffectKind::kTrackChange && effect.node == key.node && effect.id == key.id &&
         effect.text == change;
}

std::string TimeOf(const Effect& effect) {
  return hostsim::TimeText(effect.time.value_or(HostTime{0, 1}));
}

// The keys of node's track id from effects[at] on; at moves past them.
std::string KeyRun(std::span<const Effect> effects, size_t& at, const std::string& node, int32_t id) {
  std::string keys;
  while (at < effects.size() && IsKeyOf(effects[at], node, id)) {
    const Effect& key = effects[at++];
    std::string entry = TimeOf(key);
    if (key.text == "added") {
      const bool valued = at < effects.size() && IsKeyOf(effects[at], node, id) &&
                          effects[at].text != "added" && TimeOf(effects[at]) == entry;
      entry += valued ? " = " + hostsim::DatumText(effects[at++].value) : " (no value)";
    } else {
      entry += " " + key.text + " = " + hostsim::DatumText(key.value);
    }
    keys += (keys.empty() ? "" : ", ") + entry;
  }
  return keys;
}

}  // namespace

std::vector<std::string> EffectLines(std::span<const Effect> effects, bool playback) {
  std::vector<std::string> lines;
  size_t writes = 0;
  size_t at = 0;
  while (at < effects.size()) {
    const Effect& effect = effects[at];
    if (playback && effect.kind == EffectKind::kParameterWrite) {
      ++writes;
      ++at;
    } else if (effect.kind == EffectKind::kTrackChange && effect.text == "inserted") {
      ++at;
      const std::string keys = KeyRun(effects, at, effect.node, effect.id);
      lines.push_back(hostsim::EffectText(effect) + (keys.empty() ? "" : ": " + keys));
    } else if (effect.kind == EffectKind::kKeyChange) {
      const std::string keys = KeyRun(effects, at, effect.node, effect.id);
      // Keys put on a track before it is inserted (a bake builds the new track
      // whole, then swaps it for the old one) are shown with its insertion.
      size_t next = at;
      const bool replaces = next < effects.size() && IsTrackChange(effects[next], effect, "removed");
      if (replaces) ++next;
      if (next < effects.size() && IsTrackChange(effects[next], effect, "inserted")) {
        if (replaces) lines.push_back(hostsim::EffectText(effects[at]));
        lines.push_back(hostsim::EffectText(effects[next]) + ": " + keys);
        at = next + 1;
      } else {
        lines.push_back("keys " + effect.node + " " + hostsim::IntegerText(effect.id) + ": " + keys);
      }
    } else {
      lines.push_back(hostsim::EffectText(effect));
      ++at;
    }
  }
  if (writes > 0)
    lines.insert(lines.begin(), hostsim::IntegerText(static_cast<int64_t>(writes)) + " parameter write" +
                                    (writes == 1 ? "" : "s") + ", drawn in the timeline");
  return lines;
}

}  // namespace kestrove_cli

#include "hostsim/cli/effect_lines.h"

#include <utility>

#include "hostsim/cli/key_times.h"
#include "hostsim/cli/visibility_modes.h"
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

HostTime TimeOf(const Effect& effect) {
  return effect.time.value_or(HostTime{0, 1});
}

bool SameTime(const Effect& a, const Effect& b) {
  return hostsim::TimeText(TimeOf(a)) == hostsim::TimeText(TimeOf(b));
}

std::string ValueText(const Effect& effect) {
  return hostsim::DatumText(effect.value) + ModeSuffix(effect.id, effect.value);
}

// The end of the run of keys of node's track id that starts at at.
size_t KeyRunEnd(std::span<const Effect> effects, size_t at, const std::string& node, int32_t id) {
  while (at < effects.size() && IsKeyOf(effects[at], node, id)) ++at;
  return at;
}

// The keys of effects[at, end) as one list; frame_rate gives their frames.
std::string KeyRun(std::span<const Effect> effects, size_t at, size_t end, int32_t frame_rate) {
  std::string keys;
  while (at < end) {
    const Effect& key = effects[at++];
    std::string entry = KeyTimeText(TimeOf(key), frame_rate);
    if (key.text == "added") {
      const bool valued = at < end && effects[at].text != "added" && SameTime(effects[at], key);
      entry += valued ? " = " + ValueText(effects[at++]) : " (no value)";
    } else {
      entry += " " + key.text + " = " + ValueText(key);
    }
    keys += (keys.empty() ? "" : ", ") + entry;
  }
  return keys;
}

std::string WriteText(const Effect& e) {
  return "write " + e.node + " " + hostsim::IntegerText(e.id) + " = " + ValueText(e) + " (" + e.text + ")";
}

class Lines {
 public:
  explicit Lines(const EffectContext& context) : context_(context) {}

  // A line about effect, with its document when that is not the current one.
  void Add(std::string text, const Effect& effect) {
    if (!effect.document.empty() && effect.document != context_.document) text += " in " + effect.document;
    lines_.push_back(std::move(text));
  }
  void CountWrite(const Effect& effect) {
    for (auto& [document, count] : writes_) {
      if (document == effect.document) {
        ++count;
        return;
      }
    }
    writes_.emplace_back(effect.document, 1);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> counted;
    for (const auto& [document, count] : writes_) {
      std::string line =
          hostsim::IntegerText(static_cast<int64_t>(count)) + " parameter write" + (count == 1 ? "" : "s");
      if (!document.empty() && document != context_.document) line += " in " + document;
      counted.push_back(line + ", drawn in the timeline");
    }
    counted.insert(counted.end(), lines_.begin(), lines_.end());
    return counted;
  }

 private:
  const EffectContext& context_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, size_t>> writes_;
};

}  // namespace

std::vector<std::string> EffectLines(std::span<const Effect> effects, const EffectContext& context) {
  Lines lines(context);
  size_t at = 0;
  while (at < effects.size()) {
    const Effect& effect = effects[at];
    if (context.playback && effect.kind == EffectKind::kParameterWrite) {
      lines.CountWrite(effect);
      ++at;
    } else if (effect.kind == EffectKind::kParameterWrite) {
      lines.Add(WriteText(effect), effect);
      ++at;
    } else if (effect.kind == EffectKind::kTrackChange && effect.text == "inserted") {
      const size_t end = KeyRunEnd(effects, at + 1, effect.node, effect.id);
      const std::string keys = KeyRun(effects, at + 1, end, effect.frame_rate);
      lines.Add(hostsim::EffectText(effect) + (keys.empty() ? "" : ": " + keys), effect);
      at = end;
    } else if (effect.kind == EffectKind::kKeyChange) {
      const size_t end = KeyRunEnd(effects, at, effect.node, effect.id);
      // Keys put on a track before it is inserted (a bake builds the new track
      // whole, then swaps it for the old one) are shown with its insertion,
      // and take their frames from its document.
      size_t next = end;
      const bool replaces = next < effects.size() && IsTrackChange(effects[next], effect, "removed");
      if (replaces) ++next;
      if (next < effects.size() && IsTrackChange(effects[next], effect, "inserted")) {
        const Effect& inserted = effects[next];
        if (replaces) lines.Add(hostsim::EffectText(effects[end]), effects[end]);
        lines.Add(hostsim::EffectText(inserted) + ": " + KeyRun(effects, at, end, inserted.frame_rate),
                  inserted);
        at = next + 1;
      } else {
        lines.Add("keys " + effect.node + " " + hostsim::IntegerText(effect.id) + ": " +
                      KeyRun(effects, at, end, effect.frame_rate),
                  effect);
        at = end;
      }
    } else {
      lines.Add(hostsim::EffectText(effect), effect);
      ++at;
    }
  }
  return lines.Take();
}

}  // namespace kestrove_cli

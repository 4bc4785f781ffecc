#include "hostsim/cli/effect_lines.h"

#include "hostsim/cli/key_times.h"
#include "hostsim/cli/visibility_modes.h"
#include "hostsim/scene/datum.h"

namespace kestrove_cli {

namespace {

using hostsim::Effect;
using hostsim::EffectKind;

bool IsTrackChange(const Effect& effect, const std::string& node, int32_t id, const char* change) {
  return effect.kind == EffectKind::kTrackChange && effect.node == node && effect.id == id &&
         effect.text == change;
}

bool SameTime(const HostTime& a, const HostTime& b) {
  return hostsim::TimeText(a) == hostsim::TimeText(b);
}

std::string ValueText(int32_t id, const hostsim::Datum& value) {
  return hostsim::DatumText(value) + ModeSuffix(id, value);
}

std::string WriteText(const Effect& e) {
  return "write " + e.node + " " + hostsim::IntegerText(e.id) + " = " + ValueText(e.id, e.value) + " (" +
         e.text + ")";
}

}  // namespace

void EffectLines::Add(const Effect& effect, bool playback) {
  if (run_ && Extend(effect)) return;
  if (playback && effect.kind == EffectKind::kParameterWrite) {
    CountWrite(effect.document);
  } else if (effect.kind == EffectKind::kParameterWrite) {
    AddLine(WriteText(effect), effect.document);
  } else if (effect.kind == EffectKind::kTrackChange && effect.text == "inserted") {
    run_ = KeyRun{effect.node, effect.id, effect.document, effect.frame_rate, {}, effect, std::nullopt};
  } else if (effect.kind == EffectKind::kKeyChange) {
    run_ = KeyRun{effect.node, effect.id, effect.document, effect.frame_rate, {}, std::nullopt, std::nullopt};
    Extend(effect);
  } else {
    AddLine(hostsim::EffectText(effect), effect.document);
  }
}

bool EffectLines::Extend(const Effect& effect) {
  KeyRun& run = *run_;
  const bool key_of_run =
      effect.kind == EffectKind::kKeyChange && effect.node == run.node && effect.id == run.id;
  if (key_of_run && !run.removed) {
    run.keys.push_back({effect.time.value_or(HostTime{0, 1}), effect.text, effect.value});
    return true;
  }
  // Keys put on a track before it is inserted are shown with its insertion,
  // and take their frames from its document.
  if (!run.inserted && IsTrackChange(effect, run.node, run.id, "inserted")) {
    if (run.removed) AddLine(hostsim::EffectText(*run.removed), run.removed->document);
    run.inserted = effect;
    run.removed.reset();
    EndRun();
    return true;
  }
  if (!run.inserted && !run.removed && IsTrackChange(effect, run.node, run.id, "removed")) {
    run.removed = effect;
    return true;
  }
  EndRun();
  return false;
}

void EffectLines::EndRun() {
  KeyRun run = std::move(*run_);
  run_.reset();
  const int32_t frame_rate = run.inserted ? run.inserted->frame_rate : run.frame_rate;
  std::string keys;
  for (size_t at = 0; at < run.keys.size();) {
    const RunKey& key = run.keys[at++];
    std::string entry = KeyTimeText(key.time, frame_rate);
    if (key.change == "added") {
      const bool valued =
          at < run.keys.size() && run.keys[at].change != "added" && SameTime(run.keys[at].time, key.time);
      entry += valued ? " = " + ValueText(run.id, run.keys[at++].value) : " (no value)";
    } else {
      entry += " " + key.change + " = " + ValueText(run.id, key.value);
    }
    keys += (keys.empty() ? "" : ", ") + entry;
  }
  if (run.inserted) {
    AddLine(hostsim::EffectText(*run.inserted) + (keys.empty() ? "" : ": " + keys), run.inserted->document);
    return;
  }
  AddLine("keys " + run.node + " " + hostsim::IntegerText(run.id) + ": " + keys, run.document);
  if (run.removed) AddLine(hostsim::EffectText(*run.removed), run.removed->document);
}

void EffectLines::AddLine(std::string text, const std::string& effect_document) {
  lines_.emplace_back(std::move(text), effect_document);
}

void EffectLines::CountWrite(const std::string& document) {
  for (auto& [counted, count] : writes_) {
    if (counted == document) {
      ++count;
      return;
    }
  }
  writes_.emplace_back(document, 1);
}

std::vector<std::string> EffectLines::Take(std::string_view document) {
  if (run_) EndRun();
  const auto located = [&](std::string text, const std::string& effect_document) {
    if (!effect_document.empty() && effect_document != document) text += " in " + effect_document;
    return text;
  };
  std::vector<std::string> lines;
  for (const auto& [counted, count] : writes_) {
    lines.push_back(located(hostsim::IntegerText(static_cast<int64_t>(count)) + " parameter write" +
                                (count == 1 ? "" : "s"),
                            counted) +
                    ", drawn in the timeline");
  }
  for (auto& [text, effect_document] : lines_) lines.push_back(located(std::move(text), effect_document));
  lines_.clear();
  writes_.clear();
  return lines;
}

}  // namespace kestrove_cli

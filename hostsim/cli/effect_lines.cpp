/*
 * Turns a stream of host effects into lines of text. Add offers each effect to the open key run,
 * if there is one, and otherwise sends it to the Show overload for its type, which adds a line,
 * counts a write or opens a run. At most one run is open, and the first effect that does not
 * belong to it closes it, so lines keep the order of the effects. Take closes the last run, names
 * foreign documents, wraps long key lists and empties what was gathered.
 */
#include "hostsim/cli/effect_lines.h"

#include "hostsim/cli/effect_words.h"
#include "hostsim/cli/key_times.h"
#include "hostsim/cli/visibility_modes.h"
#include "hostsim/host_observation.h"

namespace kestrove_cli {

namespace {

using hostsim::IntegerText;

bool SameTrack(const hostsim::TrackChange& change, const std::string& object, int32_t id,
               hostsim::TrackAction action) {
  return change.object == object && change.id == id && change.action == action;
}

// Times are compared as printed, so two that give the same text count as equal.
bool SameTime(const HostTime& first, const HostTime& second) {
  return hostsim::TimeText(first) == hostsim::TimeText(second);
}

std::string ValueText(int32_t id, const hostsim::Datum& value) {
  return hostsim::DatumText(value) + ModeSuffix(id, value);
}

std::string Location(const std::string& file, int32_t line) {
  return file + ":" + IntegerText(line);
}

// Where a track's keys go on after its first line.
constexpr size_t kKeyIndent = 2;

std::string TrackText(const hostsim::TrackChange& change) {
  return "track " + change.object + " " + IntegerText(change.id) + " " + (TrackActionName(change.action));
}

}  // namespace

// When Extend answers false it has already closed the run, so Show is free to open a new one for
// this same effect.
void EffectLines::Add(const hostsim::Effect& effect, EffectOrigin origin) {
  if (run_ && Extend(effect)) return;
  origin_ = origin;
  std::visit([this](const auto& kind) { Show(kind); }, effect);
}

void EffectLines::Show(const hostsim::ConsoleLine& line) {
  AddLine("console: " + line.text);
}

// Playback writes are only counted, by document, and Take reports them as one line for each
// document.
void EffectLines::Show(const hostsim::ParameterWrite& write) {
  if (origin_ == EffectOrigin::kPlayback) {
    CountWrite(write.document);
    return;
  }
  // While a file is opened, a container write is a new tag's init hook.
  const bool init_on_open = origin_ == EffectOrigin::kOpen && write.route == hostsim::WriteRoute::kContainer;
  AddLine("write " + write.node + " " + IntegerText(write.id) + " = " + ValueText(write.id, write.value) +
              " (" + (init_on_open ? std::string("init, replaced by the file") : RouteName(write.route)) +
              ")",
          write.document);
}

void EffectLines::Show(const hostsim::DirtyMark& mark) {
  AddLine("dirty " + mark.node + " flags " + IntegerText(mark.flags), mark.document);
}

void EffectLines::Show(const hostsim::Critical& critical) {
  AddLine("critical: " + critical.text + " at " + Location(critical.file, critical.line));
}

void EffectLines::Show(const hostsim::HostMessage& message) {
  AddLine("host: " + message.text);
}

// An inserted track's keys follow it; a removal is a line of its own.
void EffectLines::Show(const hostsim::TrackChange& change) {
  if (change.action == hostsim::TrackAction::kRemoved) {
    AddLine(TrackText(change), change.document);
    return;
  }
  // With the insertion set from the start, the run takes only further keys of this track; a later
  // removal or second insertion closes it.
  run_ = KeyRun{change.object, change.id, change.document, change.frame_rate, {}, change, std::nullopt};
}

void EffectLines::Show(const hostsim::KeyChange& change) {
  // The key may belong to a track already in place or to one inserted later, so both the insertion
  // and the removal stay open for Extend to fill in.
  run_ = KeyRun{change.object, change.id,    change.document, change.frame_rate,
                {change},      std::nullopt, std::nullopt};
}

void EffectLines::Show(const hostsim::Registration& registration) {
  AddLine((registration.accepted ? "registered " : "registration refused ") + IntegerText(registration.id) +
          " \"" + registration.name + "\"" + (registration.reason.empty() ? "" : ": " + registration.reason));
}

void EffectLines::Show(const hostsim::AllocationFailure& failure) {
  AddLine("allocation failed: " + IntegerText(failure.size) + " bytes at " +
          Location(failure.file, failure.line));
}

void EffectLines::Show(const hostsim::FaultInjected& fault) {
  AddLine("fault: " + std::string(hostsim::FaultPointName(fault.point)) + " call " + IntegerText(fault.call) +
          " failed");
}

void EffectLines::Show(const hostsim::ResourceFreed& freed) {
  AddLine("resource freed with " + IntegerText(freed.value));
}

void EffectLines::Show(const hostsim::Breach& breach) {
  AddLine("BREACH: " + breach.text);
}

bool EffectLines::Extend(const hostsim::Effect& effect) {
  KeyRun& run = *run_;
  // A key that comes after a noted removal is not joined to the keys before it; it closes the run
  // and starts another.
  if (const auto* key = std::get_if<hostsim::KeyChange>(&effect);
      key != nullptr && key->object == run.object && key->id == run.id && !run.removed) {
    run.keys.push_back(*key);
    return true;
  }
  const auto* track = std::get_if<hostsim::TrackChange>(&effect);
  // Keys put on a track before it is inserted are shown with its insertion,
  // and take their frames from its document.
  if (track != nullptr && !run.inserted &&
      SameTrack(*track, run.object, run.id, hostsim::TrackAction::kInserted)) {
    // The removal was held back until now. For key, removed, inserted on one track, the removed
    // line comes first and the inserted line then carries the key, so the key is not shown as part
    // of the old track.
    if (run.removed) AddLine(TrackText(*run.removed), run.removed->document);
    run.inserted = *track;
    run.removed.reset();
    EndRun();
    return true;
  }
  if (track != nullptr && !run.inserted && !run.removed &&
      SameTrack(*track, run.object, run.id, hostsim::TrackAction::kRemoved)) {
    // Not written yet, because an insertion of the same track may follow directly. If none does,
    // EndRun writes the keys first and the removal after them.
    run.removed = *track;
    return true;
  }
  EndRun();
  return false;
}

void EffectLines::EndRun() {
  KeyRun run = std::move(*run_);
  run_.reset();
  const int32_t frame_rate = run.inserted ? run.inserted->frame_rate : run.frame_rate;
  const auto added = [](const hostsim::KeyChange& key) { return key.action == hostsim::KeyAction::kAdded; };
  std::vector<std::string> keys;
  // An added key and a value change right behind it at the same time merge into one entry. For
  // added at A, value 1 at A, added at B, the entries are "A = 1" and "B (no value)". The second
  // at++ below skips the change that was merged; a value change without such a key in front gets
  // an entry of its own.
  for (size_t at = 0; at < run.keys.size();) {
    const hostsim::KeyChange& key = run.keys[at++];
    std::string entry = KeyTimeText(key.time, frame_rate);
    if (added(key)) {
      const bool valued =
          at < run.keys.size() && !added(run.keys[at]) && SameTime(run.keys[at].time, key.time);
      entry += valued ? " = " + ValueText(run.id, run.keys[at++].value) : " (no value)";
    } else {
      entry += " value set = " + ValueText(run.id, key.value);
    }
    keys.push_back(std::move(entry));
  }
  if (run.inserted) {
    AddLine(TrackText(*run.inserted), run.inserted->document, std::move(keys));
    return;
  }
  AddLine("keys " + run.object + " " + IntegerText(run.id), run.document, std::move(keys));
  if (run.removed) AddLine(TrackText(*run.removed), run.removed->document);
}

void EffectLines::AddLine(std::string text, const std::string& effect_document,
                          std::vector<std::string> keys) {
  lines_.push_back({std::move(text), effect_document, std::move(keys)});
}

// Documents keep the order of their first write, which is the order Take lists them in.
void EffectLines::CountWrite(const std::string& document) {
  for (auto& [counted, count] : writes_) {
    if (counted == document) {
      ++count;
      return;
    }
  }
  writes_.emplace_back(document, 1);
}

// Write counts come before all other lines. A document is named only when the effect has one and
// it differs from the one given. The pending texts are moved out and both lists cleared, so each
// effect is reported once.
std::vector<std::string> EffectLines::Take(std::string_view document) {
  if (run_) EndRun();
  const auto located = [&](std::string text, const std::string& effect_document) {
    if (!effect_document.empty() && effect_document != document) text += " in " + effect_document;
    return text;
  };
  std::vector<std::string> lines;
  for (const auto& [counted, count] : writes_) {
    lines.push_back(
        located(IntegerText(static_cast<int64_t>(count)) + " parameter write" + (count == 1 ? "" : "s"),
                counted) +
        ", drawn in the timeline");
  }
  for (PendingLine& pending : lines_) {
    std::string line = located(std::move(pending.text), pending.document);
    // Keys as the timelines cut frames into bands: whole ones, line after line.
    for (size_t at = 0; at < pending.keys.size(); ++at) {
      const std::string& key = pending.keys[at];
      const bool last = at + 1 == pending.keys.size();
      const std::string separator = at == 0 ? ": " : " ";
      // Room is kept for the comma unless this is the last key. With a width of 20 and a line of
      // 12, a key of 7 makes 20 and fits only as the last one; otherwise the comma would make 21,
      // and the key moves to a new line. The first key always stays beside its heading, even when
      // that runs past the width.
      if (at > 0 && line.size() + separator.size() + key.size() + (last ? 0 : 1) > width_) {
        lines.push_back(std::move(line));
        line = std::string(kKeyIndent, ' ') + key;
      } else {
        line += separator + key;
      }
      if (!last) line += ",";
    }
    lines.push_back(std::move(line));
  }
  lines_.clear();
  writes_.clear();
  return lines;
}

}  // namespace kestrove_cli

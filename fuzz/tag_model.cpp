#include "fuzz/tag_model.h"

#include <algorithm>
#include <numeric>

#include "fuzz/effect_lines.h"

namespace kestrove_fuzz {

namespace {

const char* const kTagName = "Kestrove";
constexpr int32_t kStartHidden = 1008, kFrame = 1009, kAddFrame = 1010, kRemoveFrame = 1011,
                  kAddCurrent = 1012, kFrameList = 1013, kConvert = 1014;
constexpr int32_t kPatternFrom = 1021, kPatternTo = 1022, kPatternStep = 1023, kAddPattern = 1024,
                  kShiftBy = 1025, kShiftFrames = 1026, kRemoveAll = 1027, kBakeFollowers = 1028;
// One press of Add frames adds at most this many frames.
constexpr int64_t kMostPatternFrames = 100000;
constexpr int32_t kEditor = 901, kRender = 902;
constexpr int32_t kShown = 0, kHidden = 1, kDefault = 2;

int Compare(const Fraction& a, const Fraction& b) {
  const __int128 left = static_cast<__int128>(a.numerator) * b.denominator;
  const __int128 right = static_cast<__int128>(b.numerator) * a.denominator;
  return left < right ? -1 : (left > right ? 1 : 0);
}

HostTime AsHostTime(const Fraction& time) {
  return HostTime{static_cast<double>(time.numerator), static_cast<double>(time.denominator)};
}

// Counting from 0 in the ascending list, each listed frame inverts the state:
// a tag that starts shown hides its object at position 0.
int32_t ModeAt(size_t position, int32_t start_hidden) {
  const size_t switches = start_hidden == 0 ? position + 1 : position;
  return switches % 2 == 1 ? kHidden : kShown;
}

int32_t StartMode(int32_t start_hidden) {
  return start_hidden != 0 ? kHidden : kShown;
}

std::optional<int32_t> ValueAt(const ModelTrack& track, const Fraction& time) {
  if (track.keys.empty()) return std::nullopt;
  std::optional<int32_t> value;
  for (const ModelKey& key : track.keys) {
    if (Compare(key.time, time) <= 0) value = key.value;
  }
  if (value) return value;
  // Before the first key: the last of the keys at the earliest time.
  for (const ModelKey& key : track.keys) {
    if (Compare(key.time, track.keys.front().time) == 0) value = key.value;
  }
  return value;
}

void InsertKey(ModelTrack& track, const ModelKey& key) {
  auto after =
      std::upper_bound(track.keys.begin(), track.keys.end(), key,
                       [](const ModelKey& a, const ModelKey& b) { return Compare(a.time, b.time) < 0; });
  track.keys.insert(after, key);
}

}  // namespace

Fraction TimeOfFrame(int32_t frame, int32_t rate) {
  if (frame == 0) return Fraction{0, 1};
  if (rate == 0) return Fraction{frame, 1};
  const int64_t divisor = std::gcd(static_cast<int64_t>(frame), static_cast<int64_t>(rate));
  int64_t numerator = static_cast<int64_t>(frame) / divisor;
  int64_t denominator = static_cast<int64_t>(rate) / divisor;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return Fraction{numerator, denominator};
}

TagModel::TagModel() = default;

int TagModel::CreateObject(const std::string& name) {
  ModelObject object;
  object.name = name;
  objects_.push_back(object);
  return static_cast<int>(objects_.size()) - 1;
}

int TagModel::CreateTag(int object) {
  ModelTag tag;
  tag.object = object;
  tags_.push_back(tag);
  effects_.push_back(WriteLine(kTagName, kFrame, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kStartHidden, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kPatternFrom, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kPatternTo, 100, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kPatternStep, 10, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kShiftBy, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kBakeFollowers, 0, hostsim::WriteRoute::kContainer));
  return static_cast<int>(tags_.size()) - 1;
}

void TagModel::DeleteObject(int object) {
  objects_[object].alive = false;
  for (ModelTag& tag : tags_) {
    if (tag.object == object) tag.alive = false;
  }
}

std::optional<int32_t> TagModel::CurrentFrame() const {
  const int64_t frame = static_cast<int64_t>(rate_) * time_.numerator / time_.denominator;
  if (frame < INT32_MIN || frame > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(frame);
}

void TagModel::SetTagParameter(int tag, int32_t id, int32_t value) {
  ModelTag& t = tags_[tag];
  if (id == kStartHidden) t.startHidden = value;
  if (id == kFrame) t.typedFrame = value;
  if (id == kFrameList) t.selection = value;
  if (id == kPatternFrom) t.patternFrom = value;
  if (id == kPatternTo) t.patternTo = value;
  if (id == kPatternStep) t.patternStep = value;
  if (id == kShiftBy) t.shiftBy = value;
  if (id == kBakeFollowers) t.bakeFollowers = value;
  effects_.push_back(WriteLine(kTagName, id, value, hostsim::WriteRoute::kUser));
}

void TagModel::Write(int object, int32_t parameter, int32_t value) {
  ModelObject& o = objects_[object];
  (parameter == kEditor ? o.editor : o.render) = value;
  effects_.push_back(WriteLine(o.name, parameter, value, hostsim::WriteRoute::kSetParameter));
}

void TagModel::WriteModes(int object, int32_t editor, int32_t render) {
  Write(object, kEditor, editor);
  Write(object, kRender, render);
}

void TagModel::Mark(int tag) {
  (void)tag;
  effects_.push_back(DirtyLine(kTagName, 64));
}

void TagModel::SortFrames(ModelTag& tag) {
  // Patterns make lists of up to 100000 frames, mostly sorted already.
  if (!std::is_sorted(tag.frames.begin(), tag.frames.end())) std::sort(tag.frames.begin(), tag.frames.end());
}

// ---- commands ----------------------------------------------------------------

void TagModel::PressButton(int tag, int32_t button) {
  ModelTag& t = tags_[tag];
  if (button == kConvert) {
    Bake(tag);
  } else if (button == kAddFrame) {
    AddOrRefuse(tag, t.typedFrame);
  } else if (button == kAddCurrent) {
    AddOrRefuse(tag, *CurrentFrame());
  } else if (button == kRemoveFrame) {
    if (t.frames.empty()) return;
    // The selection names a position in the ascending list the drop-down showed.
    SortFrames(t);
    if (t.selection >= 0 && static_cast<size_t>(t.selection) < t.frames.size()) {
      t.frames.erase(t.frames.begin() + t.selection);
      t.lastFrameSkippable = false;
    }
    Mark(tag);
    t.pendingSelectionReset = true;
  } else if (button == kAddPattern) {
    AddPattern(tag);
  } else if (button == kShiftFrames) {
    ShiftFrames(tag);
  } else if (button == kRemoveAll) {
    RemoveAll(tag);
  }
}

void TagModel::AddOrRefuse(int tag, int32_t frame) {
  ModelTag& t = tags_[tag];
  SortFrames(t);
  if (std::find(t.frames.begin(), t.frames.end(), frame) != t.frames.end()) {
    effects_.push_back(ConsoleLine("Given frame already defined " + std::to_string(frame)));
  } else {
    t.frames.push_back(frame);
    t.lastFrameSkippable = false;
  }
  Mark(tag);
}

// From, From+Every, ... up to To, less the frames listed already; all of them
// or none.
void TagModel::AddPattern(int tag) {
  ModelTag& t = tags_[tag];
  const int64_t from = t.patternFrom, to = t.patternTo, step = t.patternStep;
  if (from > to || step < 1) {
    effects_.push_back(ConsoleLine("Pattern needs From <= To and Every >= 1"));
    Mark(tag);
    return;
  }
  SortFrames(t);
  const std::vector<int64_t> listed = t.frames;
  const auto on_pattern = [&](int64_t frame) {
    return frame >= from && frame <= to && (frame - from) % step == 0;
  };
  const int64_t defined = std::count_if(listed.begin(), listed.end(), on_pattern);
  const int64_t added = (to - from) / step + 1 - defined;
  if (added > kMostPatternFrames) {
    effects_.push_back(ConsoleLine("Pattern would add " + std::to_string(added) +
                                   " frames; at most 100000 can be added at once"));
    Mark(tag);
    return;
  }
  for (int64_t frame = from; frame <= to; frame += step) {
    if (!std::binary_search(listed.begin(), listed.end(), frame)) t.frames.push_back(frame);
  }
  if (added > 0) t.lastFrameSkippable = false;
  std::string line = "Added " + std::to_string(added) + " frames";
  if (defined > 0) line += ", " + std::to_string(defined) + " already defined";
  effects_.push_back(ConsoleLine(line));
  Mark(tag);
}

// Every listed frame moves by Shift by, or none does when one would leave the
// 32-bit frame range.
void TagModel::ShiftFrames(int tag) {
  ModelTag& t = tags_[tag];
  const int64_t by = t.shiftBy;
  if (!t.frames.empty() && by != 0) {
    const auto [lowest, highest] = std::minmax_element(t.frames.begin(), t.frames.end());
    const int64_t blocking = by < 0 ? *lowest : *highest;
    if (blocking + by < INT32_MIN || blocking + by > INT32_MAX) {
      effects_.push_back(ConsoleLine("Shift by " + std::to_string(by) + " would take frame " +
                                     std::to_string(blocking) + " out of the frame range"));
    } else {
      for (int64_t& frame : t.frames) frame += by;
      t.lastFrameSkippable = false;
    }
  }
  Mark(tag);
}

void TagModel::RemoveAll(int tag) {
  ModelTag& t = tags_[tag];
  if (t.frames.empty()) return;
  t.frames.clear();
  t.lastFrameSkippable = false;
  Mark(tag);
  t.pendingSelectionReset = true;
}

// The tag's object, then with 1028 on each existing object of the include
// list once, in list order, gets the same two tracks.
void TagModel::Bake(int tag) {
  ModelTag& t = tags_[tag];
  effects_.push_back(ConsoleLine("ConvertToKeyframes."));
  BakeOnto(t, t.object);
  if (t.bakeFollowers == 0 || !t.hasIncludeList) return;
  std::vector<int> baked{t.object};
  for (size_t i = 0; i < t.included.size(); ++i) {
    const std::optional<int> follower = IncludedAt(t, i);
    if (!follower || std::find(baked.begin(), baked.end(), *follower) != baked.end()) continue;
    baked.push_back(*follower);
    BakeOnto(t, *follower);
  }
}

void TagModel::BakeOnto(ModelTag& t, int target) {
  ModelObject& object = objects_[target];
  for (int32_t parameter : {kEditor, kRender}) {
    const auto old_track = [&] {
      return std::find_if(object.tracks.begin(), object.tracks.end(),
                          [parameter](const ModelTrack& track) { return track.parameter == parameter; });
    };
    const auto remove_old = [&] {
      if (old_track() == object.tracks.end()) return;
      object.tracks.erase(old_track());
      effects_.push_back(TrackLine(object.name, parameter, hostsim::TrackAction::kRemoved));
    };
    // An empty list leaves both parameters without a track.
    if (t.frames.empty()) {
      remove_old();
      continue;
    }
    // The new track is built whole, then takes the old one's place.
    ModelTrack track{parameter, {}};
    auto add_key = [&](const Fraction& time, int32_t value) {
      InsertKey(track, ModelKey{time, value});
      effects_.push_back(
          KeyLine(object.name, parameter, AsHostTime(time), std::nullopt, hostsim::KeyAction::kAdded));
      effects_.push_back(
          KeyLine(object.name, parameter, AsHostTime(time), value, hostsim::KeyAction::kValueSet));
    };
    // The start state holds until the first listed frame: keyed at time 0,
    // or a frame before a first listed frame at or below 0, and not at all
    // before the lowest frame number.
    SortFrames(t);
    const int64_t first = t.frames.front();
    if (first > 0) {
      add_key(Fraction{0, 1}, StartMode(t.cachedStartHidden));
    } else if (first > INT32_MIN) {
      if (rate_ == 0) effects_.push_back(CriticalLine("Stop"));
      add_key(TimeOfFrame(static_cast<int32_t>(first - 1), rate_), StartMode(t.cachedStartHidden));
    }
    for (size_t i = 0; i < t.frames.size(); ++i) {
      // A rate of 0 rounds the key time's denominator below 1: the layer notes it.
      if (rate_ == 0) effects_.push_back(CriticalLine("Stop"));
      add_key(TimeOfFrame(static_cast<int32_t>(t.frames[i]), rate_), ModeAt(i, t.cachedStartHidden));
    }
    remove_old();
    object.tracks.push_back(std::move(track));
    effects_.push_back(TrackLine(object.name, parameter, hostsim::TrackAction::kInserted));
  }
}

// ---- the panel -----------------------------------------------------------------

ModelPanel TagModel::BuildPanel(int tag, std::optional<int32_t> requested) {
  ModelTag& t = tags_[tag];
  ModelPanel panel;
  if (!requested || *requested == kFrameList) {
    if (t.frames.empty()) {
      panel.entries[0] = "      ";
    } else {
      SortFrames(t);
      for (size_t i = 0; i < t.frames.size(); ++i) {
        panel.entries[static_cast<int32_t>(i)] =
            std::string(ModeAt(i, t.cachedStartHidden) == kHidden ? "Frame Off - " : "Frame On - ") +
            std::to_string(t.frames[i]);
      }
    }
  }
  if (t.pendingSelectionReset) {
    t.selection = 0;
    t.pendingSelectionReset = false;
    effects_.push_back(WriteLine(kTagName, kFrameList, 0, hostsim::WriteRoute::kContainer));
  }
  return panel;
}

// ---- include lists and copies ----------------------------------------------------

void TagModel::SetIncludeList(int tag, const std::vector<int>& objects) {
  tags_[tag].hasIncludeList = true;
  tags_[tag].included = objects;
}

void TagModel::AppendToIncludeList(int tag, int object) {
  tags_[tag].hasIncludeList = true;
  tags_[tag].included.push_back(object);
}

void TagModel::RemoveFromIncludeList(int tag, int object) {
  ModelTag& t = tags_[tag];
  if (!t.hasIncludeList) return;
  std::erase_if(t.included, [&](int entry) { return entry == object && objects_[entry].alive; });
}

void TagModel::DropIncludeList(int tag) {
  tags_[tag].hasIncludeList = false;
  tags_[tag].included.clear();
}

void TagModel::CopyList(int source, int destination) {
  SortFrames(tags_[source]);
  tags_[destination].frames = tags_[source].frames;
  tags_[destination].lastFrameSkippable = false;
}

std::optional<int> TagModel::IncludedAt(const ModelTag& tag, size_t position) const {
  const int object = tag.included[position];
  if (!objects_[object].alive) return std::nullopt;
  return object;
}

int TagModel::PositionInList(const ModelTag& tag, int object) const {
  for (size_t i = 0; i < tag.included.size(); ++i) {
    if (IncludedAt(tag, i) == object) return static_cast<int>(i);
  }
  return -1;
}

// ---- evaluation --------------------------------------------------------------------

void TagModel::Evaluate() {
  AnimateTracks();
  for (size_t object = 0; object < objects_.size(); ++object) {
    if (!objects_[object].alive) continue;
    for (size_t tag = 0; tag < tags_.size(); ++tag) {
      if (tags_[tag].alive && tags_[tag].object == static_cast<int>(object))
        EvaluateTag(static_cast<int>(tag));
    }
  }
}

void TagModel::AnimateTracks() {
  for (ModelObject& object : objects_) {
    if (!object.alive) continue;
    for (const ModelTrack& track : object.tracks) {
      const std::optional<int32_t> value = ValueAt(track, time_);
      if (!value) continue;
      (track.parameter == kEditor ? object.editor : object.render) = *value;
      effects_.push_back(WriteLine(object.name, track.parameter, *value, hostsim::WriteRoute::kAnimation));
    }
  }
}

void TagModel::EvaluateTag(int tag) {
  ModelTag& t = tags_[tag];
  const int object = t.object;

  const int32_t start_hidden = t.startHidden != 0 ? 1 : 0;
  if (start_hidden != t.cachedStartHidden) {
    WriteModes(object, StartMode(start_hidden), StartMode(start_hidden));
    t.cachedStartHidden = start_hidden;
    t.lastFrameSkippable = false;
    Mark(tag);
  }

  // Every frame gets the mode of the last listed frame at or below it, or the
  // start state before the first.
  const int32_t frame = *CurrentFrame();
  if (!(t.lastFrameSkippable && frame == t.lastFrame)) {
    SortFrames(t);
    const size_t at_or_below =
        static_cast<size_t>(std::upper_bound(t.frames.begin(), t.frames.end(), frame) - t.frames.begin());
    if (!t.frames.empty()) {
      const int32_t mode =
          at_or_below == 0 ? StartMode(t.cachedStartHidden) : ModeAt(at_or_below - 1, t.cachedStartHidden);
      WriteModes(object, mode, mode);
    }
    const bool listed = at_or_below > 0 && t.frames[at_or_below - 1] == frame;
    t.lastFrameSkippable = !listed;
    t.lastFrame = frame;
  }

  if (!t.hasIncludeList) return;
  // Whatever the counts, a remembered object that left the list and still
  // exists goes back to the host's default.
  for (const std::optional<int>& remembered : t.rememberedObjects) {
    if (remembered && objects_[*remembered].alive && PositionInList(t, *remembered) == -1) {
      WriteModes(*remembered, kDefault, kDefault);
    }
  }
  t.rememberedObjects.clear();
  for (size_t i = 0; i < t.included.size(); ++i) t.rememberedObjects.push_back(IncludedAt(t, i));
  for (size_t i = 0; i < t.included.size(); ++i) {
    const std::optional<int> follower = IncludedAt(t, i);
    if (!follower) continue;
    WriteModes(*follower, objects_[object].editor, objects_[object].render);
  }
}

}  // namespace kestrove_fuzz

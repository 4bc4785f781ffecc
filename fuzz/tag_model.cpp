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
                  kShiftBy = 1025, kShiftFrames = 1026, kRemoveAll = 1027, kBakeObjects = 1028;
constexpr int32_t kSwitch = 1029, kShownAs = 1030, kDelay = 1031, kOpposite = 1032;
constexpr int32_t kPatternKind = 1033, kPatternSeed = 1034, kShortestGap = 1035, kOrder = 1036;
// One press of Add frames adds at most this many frames.
constexpr int64_t kMostPatternFrames = 100000;
constexpr int32_t kEditor = 901, kRender = 902;

// The random pattern's and the random order's numbers: SplitMix64, the
// sequence from the seed sign-extended to 64 bits.
class SeededNumbers {
 public:
  explicit SeededNumbers(int32_t seed) : state_(static_cast<uint64_t>(static_cast<int64_t>(seed))) {}
  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// The gap after a random pattern's frame: at least the shortest gap (1 when
// it is below 1), evenly up to twice Every less it, so Every on average.
int64_t RandomGap(SeededNumbers& numbers, int64_t every, int32_t shortest_gap) {
  const int64_t shortest = std::max<int64_t>(shortest_gap, 1);
  if (every <= shortest) return shortest;
  return shortest + static_cast<int64_t>(numbers.Next() % static_cast<uint64_t>(2 * (every - shortest) + 1));
}
constexpr int32_t kShown = 0, kHidden = 1, kDefault = 2;

int Compare(const Fraction& first, const Fraction& second) {
  const __int128 left = static_cast<__int128>(first.numerator) * second.denominator;
  const __int128 right = static_cast<__int128>(second.numerator) * first.denominator;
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

// Switch 1 writes the editor's only, 2 the render's only; 0 and every other
// value both, the editor's first.
std::vector<int32_t> SwitchedParameters(int32_t switch_to) {
  if (switch_to == 1) return {kEditor};
  if (switch_to == 2) return {kRender};
  return {kEditor, kRender};
}

// What a write of "on" writes: default with Shown as 1, else on.
int32_t ShownValue(int32_t shown_as) {
  return shown_as == 1 ? kDefault : kShown;
}

int32_t AsShown(int32_t mode, int32_t shown_value) {
  return mode == kShown ? shown_value : mode;
}

// An opposite object's value against a value of the tag's object.
int32_t Opposite(int32_t value, int32_t shown_value) {
  return value == kHidden ? shown_value : kHidden;
}

// A count and its noun, singular for one.
std::string Counted(int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 || count == -1 ? "" : "s");
}

// The line a bake of an empty list ends with: which visibility tracks it
// removed, from how many objects.
std::string EmptyListBakeLine(const BakeRemovals& removals) {
  const int64_t tracks = removals.editor + removals.render;
  if (tracks == 0) return "Bake removed no visibility track: the frame list is empty";
  const std::string kind = removals.editor > 0 && removals.render > 0 ? "editor and render"
                           : removals.editor > 0                      ? "editor"
                                                                      : "render";
  return "Bake removed " + std::to_string(tracks) + " " + kind + " visibility track" +
         (tracks == 1 ? "" : "s") + " from " + Counted(removals.objects, "object") +
         ": the frame list is empty";
}

// The console line of the listed object at place (from 1) whose frames,
// shifted, would leave the frame range.
std::string DelayedBakeRefused(int64_t place, int64_t shift) {
  return "Bake left listed object " + std::to_string(place) + " unchanged: delayed by " +
         Counted(shift, "frame") + ", its keys would leave the frame range";
}

int32_t ClampedFrame(int64_t frame) {
  return static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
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
  effects_.push_back(WriteLine(kTagName, kBakeObjects, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kSwitch, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kShownAs, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kDelay, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kPatternKind, 0, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kPatternSeed, 1, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kShortestGap, 1, hostsim::WriteRoute::kContainer));
  effects_.push_back(WriteLine(kTagName, kOrder, 0, hostsim::WriteRoute::kContainer));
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
  if (id == kStartHidden) t.start_hidden = value;
  if (id == kFrame) t.typed_frame = value;
  if (id == kFrameList) t.selection = value;
  if (id == kPatternFrom) t.pattern_from = value;
  if (id == kPatternTo) t.pattern_to = value;
  if (id == kPatternStep) t.pattern_every = value;
  if (id == kShiftBy) t.shift_by = value;
  if (id == kBakeObjects) t.bake_objects = value;
  if (id == kSwitch) t.switch_entry = value;
  if (id == kShownAs) t.shown_as = value;
  if (id == kDelay) t.delay = value;
  if (id == kPatternKind) t.pattern_kind = value;
  if (id == kPatternSeed) t.pattern_seed = value;
  if (id == kShortestGap) t.shortest_gap = value;
  if (id == kOrder) t.order = value;
  effects_.push_back(WriteLine(kTagName, id, value, hostsim::WriteRoute::kUser));
}

void TagModel::Write(int object, int32_t parameter, int32_t value) {
  ModelObject& o = objects_[object];
  (parameter == kEditor ? o.editor : o.render) = value;
  effects_.push_back(WriteLine(o.name, parameter, value, hostsim::WriteRoute::kSetParameter));
}

void TagModel::WriteEach(int object, const std::vector<int32_t>& parameters, int32_t value) {
  for (int32_t parameter : parameters) Write(object, parameter, value);
}

int32_t TagModel::Value(int object, int32_t parameter) const {
  return parameter == kEditor ? objects_[object].editor : objects_[object].render;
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
    AddOrRefuse(tag, t.typed_frame);
  } else if (button == kAddCurrent) {
    AddOrRefuse(tag, *CurrentFrame());
  } else if (button == kRemoveFrame) {
    if (t.frames.empty()) return;
    // The selection names a position in the ascending list the drop-down showed.
    SortFrames(t);
    if (t.selection >= 0 && static_cast<size_t>(t.selection) < t.frames.size()) {
      t.frames.erase(t.frames.begin() + t.selection);
      t.last_frame_skippable = false;
    } else {
      effects_.push_back(
          ConsoleLine("No frame at position " + std::to_string(t.selection) + "; nothing was removed"));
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
    t.last_frame_skippable = false;
  }
  Mark(tag);
}

// From, From+Every, ... up to To, or from From by random gaps, less the
// frames listed already; all of them or none.
void TagModel::AddPattern(int tag) {
  ModelTag& t = tags_[tag];
  const int64_t from = t.pattern_from, to = t.pattern_to, step = t.pattern_every;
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
  const bool random = t.pattern_kind == 1;
  // Each frame of the pattern in turn while take answers true; a random one
  // is drawn again each time.
  const auto for_each_frame = [&](const auto& take) {
    SeededNumbers numbers(t.pattern_seed);
    for (int64_t frame = from; frame <= to && take(frame);
         frame += random ? RandomGap(numbers, step, t.shortest_gap) : step) {
    }
  };
  int64_t defined = 0;
  int64_t added = 0;
  if (random) {
    // Drawn only until the limit is passed.
    for_each_frame([&](int64_t frame) {
      (std::binary_search(listed.begin(), listed.end(), frame) ? defined : added) += 1;
      return added <= kMostPatternFrames;
    });
    if (added > kMostPatternFrames) {
      effects_.push_back(
          ConsoleLine("Pattern would add more than 100000 frames; at most 100000 can be added at once"));
      Mark(tag);
      return;
    }
  } else {
    defined = std::count_if(listed.begin(), listed.end(), on_pattern);
    added = (to - from) / step + 1 - defined;
  }
  if (added > kMostPatternFrames) {
    effects_.push_back(ConsoleLine("Pattern would add " + Counted(added, "frame") +
                                   "; at most 100000 can be added at once"));
    Mark(tag);
    return;
  }
  for_each_frame([&](int64_t frame) {
    if (!std::binary_search(listed.begin(), listed.end(), frame)) t.frames.push_back(frame);
    return true;
  });
  if (added > 0) t.last_frame_skippable = false;
  std::string line = "Added " + Counted(added, "frame");
  if (defined > 0) line += ", " + std::to_string(defined) + " already defined";
  effects_.push_back(ConsoleLine(line));
  Mark(tag);
}

// Every listed frame moves by Shift by, or none does when one would leave the
// 32-bit frame range.
void TagModel::ShiftFrames(int tag) {
  ModelTag& t = tags_[tag];
  const int64_t by = t.shift_by;
  if (t.frames.empty()) {
    effects_.push_back(ConsoleLine("Nothing to shift: the frame list is empty"));
  } else if (by == 0) {
    effects_.push_back(ConsoleLine("Nothing to shift: Shift by is 0"));
  } else {
    const auto [lowest, highest] = std::minmax_element(t.frames.begin(), t.frames.end());
    const int64_t blocking = by < 0 ? *lowest : *highest;
    if (blocking + by < INT32_MIN || blocking + by > INT32_MAX) {
      effects_.push_back(ConsoleLine("Shift by " + std::to_string(by) + " would take frame " +
                                     std::to_string(blocking) + " out of the frame range"));
    } else {
      for (int64_t& frame : t.frames) frame += by;
      t.last_frame_skippable = false;
      effects_.push_back(ConsoleLine("Shifted " + Counted(static_cast<int64_t>(t.frames.size()), "frame") +
                                     " by " + std::to_string(by)));
    }
  }
  Mark(tag);
}

void TagModel::RemoveAll(int tag) {
  ModelTag& t = tags_[tag];
  if (t.frames.empty()) return;
  effects_.push_back(ConsoleLine("Removed " + Counted(static_cast<int64_t>(t.frames.size()), "frame")));
  t.frames.clear();
  t.last_frame_skippable = false;
  Mark(tag);
  t.pendingSelectionReset = true;
}

// The tag's object; then with 1028 on the listed objects, each on the frames
// shifted by its place times Delay, and the opposite objects, inverted. Only
// the written parameters get tracks.
void TagModel::Bake(int tag) {
  ModelTag& t = tags_[tag];
  effects_.push_back(ConsoleLine("ConvertToKeyframes."));
  BakeRemovals removals;
  BakeOnto(t, t.object, 0, false, removals);
  if (t.bake_objects != 0) BakeListedAndOpposite(t, removals);
  // An empty list says once what it took away.
  if (t.frames.empty()) effects_.push_back(ConsoleLine(EmptyListBakeLine(removals)));
}

void TagModel::BakeListedAndOpposite(ModelTag& model_tag, BakeRemovals& removals) {
  SortFrames(model_tag);
  for (const ModelPlanRow& row : PlanRows(model_tag)) {
    if (!model_tag.frames.empty() && (model_tag.frames.front() + row.shift < INT32_MIN ||
                                      model_tag.frames.back() + row.shift > INT32_MAX)) {
      effects_.push_back(ConsoleLine(DelayedBakeRefused(row.place, row.shift)));
      continue;
    }
    BakeOnto(model_tag, row.object, row.shift, row.opposite, removals);
  }
}

void TagModel::BakeOnto(ModelTag& model_tag, int target, int64_t shift, bool inverted,
                        BakeRemovals& removals) {
  ModelObject& object = objects_[target];
  const int64_t removed_before = removals.editor + removals.render;
  const int32_t shown_value = ShownValue(model_tag.shown_as);
  const auto key_value = [&](int32_t mode) {
    return inverted ? Opposite(AsShown(mode, shown_value), shown_value) : AsShown(mode, shown_value);
  };
  for (int32_t parameter : SwitchedParameters(model_tag.switch_entry)) {
    const auto old_track = [&] {
      return std::find_if(object.tracks.begin(), object.tracks.end(),
                          [parameter](const ModelTrack& track) { return track.parameter == parameter; });
    };
    const auto remove_old = [&] {
      if (old_track() == object.tracks.end()) return;
      object.tracks.erase(old_track());
      effects_.push_back(TrackLine(object.name, parameter, hostsim::TrackAction::kRemoved));
      if (model_tag.frames.empty()) ++(parameter == kEditor ? removals.editor : removals.render);
    };
    // An empty list leaves the parameter without a track.
    if (model_tag.frames.empty()) {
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
    SortFrames(model_tag);
    const int64_t first = model_tag.frames.front() + shift;
    if (first > 0) {
      add_key(Fraction{0, 1}, key_value(StartMode(model_tag.cachedStartHidden)));
    } else if (first > INT32_MIN) {
      if (rate_ == 0) effects_.push_back(CriticalLine("Stop"));
      add_key(TimeOfFrame(static_cast<int32_t>(first - 1), rate_),
              key_value(StartMode(model_tag.cachedStartHidden)));
    }
    for (size_t i = 0; i < model_tag.frames.size(); ++i) {
      // A rate of 0 rounds the key time's denominator below 1: the layer notes it.
      if (rate_ == 0) effects_.push_back(CriticalLine("Stop"));
      add_key(TimeOfFrame(static_cast<int32_t>(model_tag.frames[i] + shift), rate_),
              key_value(ModeAt(i, model_tag.cachedStartHidden)));
    }
    remove_old();
    object.tracks.push_back(std::move(track));
    effects_.push_back(TrackLine(object.name, parameter, hostsim::TrackAction::kInserted));
  }
  if (removals.editor + removals.render > removed_before) ++removals.objects;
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

ModelIncludeList& TagModel::List(ModelTag& tag, int32_t list) {
  return list == kOpposite ? tag.opposite : tag.listed;
}

void TagModel::SetIncludeList(int tag, int32_t list, const std::vector<int>& objects) {
  ModelIncludeList& l = List(tags_[tag], list);
  l.present = true;
  l.entries = objects;
}

void TagModel::AppendToIncludeList(int tag, int32_t list, int object) {
  ModelIncludeList& l = List(tags_[tag], list);
  l.present = true;
  l.entries.push_back(object);
}

void TagModel::RemoveFromIncludeList(int tag, int32_t list, int object) {
  ModelIncludeList& l = List(tags_[tag], list);
  if (!l.present) return;
  std::erase_if(l.entries, [&](int entry) { return entry == object && objects_[entry].alive; });
}

// The objects the tag found in the list stay remembered.
void TagModel::DropIncludeList(int tag, int32_t list) {
  ModelIncludeList& l = List(tags_[tag], list);
  l.present = false;
  l.entries.clear();
}

void TagModel::CopyList(int source, int destination) {
  SortFrames(tags_[source]);
  tags_[destination].frames = tags_[source].frames;
  tags_[destination].last_frame_skippable = false;
}

std::optional<int> TagModel::IncludedAt(const ModelIncludeList& list, size_t position) const {
  const int object = list.entries[position];
  if (!objects_[object].alive) return std::nullopt;
  return object;
}

int TagModel::PositionInList(const ModelIncludeList& list, int object) const {
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (IncludedAt(list, i) == object) return static_cast<int>(i);
  }
  return -1;
}

std::vector<ModelPlanRow> TagModel::PlanRows(const ModelTag& tag) const {
  std::vector<ModelPlanRow> rows;
  for (const bool opposite : {false, true}) {
    const ModelIncludeList& list = opposite ? tag.opposite : tag.listed;
    if (!list.present) continue;
    std::vector<int> distinct;
    for (size_t i = 0; i < list.entries.size(); ++i) {
      const std::optional<int> object = IncludedAt(list, i);
      if (!object || *object == tag.object ||
          std::find(distinct.begin(), distinct.end(), *object) != distinct.end())
        continue;
      distinct.push_back(*object);
      const int64_t place = opposite ? 0 : static_cast<int64_t>(distinct.size());
      rows.push_back({*object, place, place * tag.delay, opposite});
    }
    if (!opposite) {
      // The places 1..n in list order, then reversed or shuffled Fisher-Yates.
      const size_t n = rows.size();
      std::vector<int64_t> places(n);
      for (size_t i = 0; i < n; ++i) places[i] = static_cast<int64_t>(i) + 1;
      if (tag.order == 1) std::reverse(places.begin(), places.end());
      if (tag.order == 2) {
        SeededNumbers numbers(tag.pattern_seed);
        for (size_t i = n; i-- > 1;) std::swap(places[i], places[numbers.Next() % (i + 1)]);
      }
      for (size_t i = 0; i < n; ++i) {
        rows[i].place = places[i];
        rows[i].shift = places[i] * tag.delay;
      }
    }
  }
  return rows;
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
  const std::vector<int32_t> parameters = SwitchedParameters(t.switch_entry);
  const int32_t shown_value = ShownValue(t.shown_as);
  if (parameters != t.applied_parameters || shown_value != t.applied_shown_value) {
    t.applied_parameters = parameters;
    t.applied_shown_value = shown_value;
    t.last_frame_skippable = false;
  }

  const int32_t start_hidden = t.start_hidden != 0 ? 1 : 0;
  if (start_hidden != t.cachedStartHidden) {
    WriteEach(object, parameters, AsShown(StartMode(start_hidden), shown_value));
    t.cachedStartHidden = start_hidden;
    t.last_frame_skippable = false;
    Mark(tag);
  }

  // Every frame gets the mode of the last listed frame at or below it, or the
  // start state before the first.
  SortFrames(t);
  const auto mode_at = [&](int32_t frame) {
    const size_t at_or_below =
        static_cast<size_t>(std::upper_bound(t.frames.begin(), t.frames.end(), frame) - t.frames.begin());
    return at_or_below == 0 ? StartMode(t.cachedStartHidden) : ModeAt(at_or_below - 1, t.cachedStartHidden);
  };
  const int32_t frame = *CurrentFrame();
  if (!(t.last_frame_skippable && frame == t.lastFrame)) {
    if (!t.frames.empty()) WriteEach(object, parameters, AsShown(mode_at(frame), shown_value));
    const bool listed = std::binary_search(t.frames.begin(), t.frames.end(), frame);
    t.last_frame_skippable = !listed;
    t.lastFrame = frame;
  }

  // The objects that left either list go back to default before any member
  // is written: an object that moved from one list to the other keeps what
  // its new list gives it. The tag's own object is in no row, so it keeps
  // its mode when it leaves a list.
  if (t.listed.present) ResetLeavers(t.listed, parameters, object);
  if (t.opposite.present) ResetLeavers(t.opposite, parameters, object);

  // Listed objects take the object's values as it has them now; with a delay
  // the k-th takes the mode k times the delay earlier. Opposite objects come
  // after, so an object in both lists ends opposite.
  const bool listed_copy = t.delay == 0 || t.frames.empty();
  for (const ModelPlanRow& row : PlanRows(t)) {
    if (row.opposite) {
      for (int32_t parameter : parameters)
        Write(row.object, parameter, Opposite(Value(object, parameter), shown_value));
    } else if (listed_copy) {
      for (int32_t parameter : parameters) Write(row.object, parameter, Value(object, parameter));
    } else {
      WriteEach(row.object, parameters,
                AsShown(mode_at(ClampedFrame(int64_t{frame} - row.shift)), shown_value));
    }
  }
}

// Whatever the counts, a remembered object that left the list and still
// exists goes back to the host's default, but for the unwritten one.
void TagModel::ResetLeavers(ModelIncludeList& list, const std::vector<int32_t>& parameters,
                            std::optional<int> unwritten) {
  for (const std::optional<int>& remembered : list.remembered) {
    if (remembered && remembered != unwritten && objects_[*remembered].alive &&
        PositionInList(list, *remembered) == -1) {
      WriteEach(*remembered, parameters, kDefault);
    }
  }
  list.remembered.clear();
  for (size_t i = 0; i < list.entries.size(); ++i) list.remembered.push_back(IncludedAt(list, i));
}

}  // namespace kestrove_fuzz

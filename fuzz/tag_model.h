// A small reference model of Kestrove tags in one document, written from the
// tag's rules as this project has them, not from its code. Each
// action predicts the effects the stand-in host records, as effect lines.
#ifndef KESTROVE_FUZZ_TAG_MODEL_H
#define KESTROVE_FUZZ_TAG_MODEL_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrove_fuzz {

// A time as an exact fraction; the denominator is positive.
struct Fraction {
  int64_t numerator = 0;
  int64_t denominator = 1;
};

struct ModelKey {
  Fraction time;
  int32_t value = 0;
};

struct ModelTrack {
  int32_t parameter = 0;
  std::vector<ModelKey> keys;  // in time order; a later key sits after keys at its time
};

struct ModelObject {
  std::string name;
  bool alive = true;
  int32_t editor = 2;  // 901
  int32_t render = 2;  // 902
  std::vector<ModelTrack> tracks;
};

// An include list of the tag's container, and the objects the tag found in it
// when it last walked the list.
struct ModelIncludeList {
  bool present = false;
  std::vector<int> entries;  // object indexes, entries may name deleted objects
  std::vector<std::optional<int>> remembered;
};

struct ModelTag {
  int object = 0;  // index into the objects
  bool alive = true;
  // The tag's parameter container.
  int32_t start_hidden = 0;    // 1008
  int32_t typed_frame = 0;     // 1009
  int32_t selection = 0;       // 1013, absent until written: reads 0
  int32_t pattern_from = 0;    // 1021
  int32_t pattern_to = 100;    // 1022
  int32_t pattern_every = 10;  // 1023
  int32_t shift_by = 0;        // 1025
  int32_t bake_objects = 0;    // 1028, on when not 0
  int32_t switch_entry = 0;    // 1029, any value
  int32_t shown_as = 0;        // 1030, any value
  int32_t delay = 0;           // 1031, any value
  int32_t pattern_kind = 0;    // 1033, any value: 1 is Random
  int32_t pattern_seed = 1;    // 1034, any value
  int32_t shortest_gap = 1;    // 1035, any value
  int32_t order = 0;           // 1036, any value: 1 Reverse, 2 Random
  ModelIncludeList listed;     // 1020
  ModelIncludeList opposite;   // 1032
  // The instance.
  std::vector<int64_t> frames;  // in stored order
  int32_t cachedStartHidden = 0;
  // The frame rule may be skipped only at lastFrame, found unlisted, with the
  // list, the applied start state and what the tag writes unchanged since.
  std::vector<int32_t> applied_parameters{901, 902};
  int32_t applied_shown_value = 0;
  int32_t lastFrame = 0;
  bool last_frame_skippable = false;
  bool pendingSelectionReset = false;
};

// What a bake of an empty list removed: old tracks of each visibility, and the
// objects that lost at least one.
struct BakeRemovals {
  int64_t editor = 0;
  int64_t render = 0;
  int64_t objects = 0;
};

// One row of the object plan: an object the tag gives modes to besides its
// own, its place among the listed objects (0 for an opposite object) and the
// frames it lags behind.
struct ModelPlanRow {
  int object = 0;
  int64_t place = 0;
  int64_t shift = 0;
  bool opposite = false;
};

struct ModelPanel {
  std::map<int32_t, std::string> entries;  // of 1013
};

class TagModel {
 public:
  TagModel();

  // ---- the scene ----
  int CreateObject(const std::string& name);
  int CreateTag(int object);  // the init hook's writes
  void DeleteObject(int object);
  void SetTime(Fraction time) { time_ = time; }
  void SetFrameRate(int32_t rate) { rate_ = rate; }
  // The current frame, or nothing when it falls outside the 32-bit range
  // (undefined for the tag: callers skip such steps).
  std::optional<int32_t> CurrentFrame() const;

  // ---- a user at the panel ----
  void SetTagParameter(int tag, int32_t id, int32_t value);
  void PressButton(int tag, int32_t button);
  // list: the include list's parameter, 1020 or 1032.
  void SetIncludeList(int tag, int32_t list, const std::vector<int>& objects);
  void AppendToIncludeList(int tag, int32_t list, int object);
  void RemoveFromIncludeList(int tag, int32_t list, int object);
  void DropIncludeList(int tag, int32_t list);
  // requested: the first-level id of the single parameter asked for, if any.
  ModelPanel BuildPanel(int tag, std::optional<int32_t> requested);
  // Writes source's list to a stream and reads it into destination.
  void CopyList(int source, int destination);

  // ---- the document ----
  void Evaluate();

  const std::vector<ModelObject>& objects() const { return objects_; }
  const std::vector<ModelTag>& tags() const { return tags_; }
  std::vector<std::string>& effects() { return effects_; }

 private:
  void Write(int object, int32_t parameter, int32_t value);
  void WriteEach(int object, const std::vector<int32_t>& parameters, int32_t value);
  int32_t Value(int object, int32_t parameter) const;
  void Mark(int tag);
  void SortFrames(ModelTag& tag);
  void AddOrRefuse(int tag, int32_t frame);
  void AddPattern(int tag);
  void ShiftFrames(int tag);
  void RemoveAll(int tag);
  void Bake(int tag);
  // Keys at each listed frame + shift; inverted swaps off and shown.
  void BakeListedAndOpposite(ModelTag& tag, BakeRemovals& removals);
  void BakeOnto(ModelTag& tag, int target, int64_t shift, bool inverted, BakeRemovals& removals);
  void EvaluateTag(int tag);
  void ResetLeavers(ModelIncludeList& list, const std::vector<int32_t>& parameters,
                    std::optional<int> unwritten);
  // Each existing object of the Objects list once, in list order, never the
  // tag's own, placed among those only in the tag's Order; then those of
  // Opposite objects.
  std::vector<ModelPlanRow> PlanRows(const ModelTag& tag) const;
  void AnimateTracks();
  static ModelIncludeList& List(ModelTag& tag, int32_t list);
  std::optional<int> IncludedAt(const ModelIncludeList& list, size_t position) const;
  int PositionInList(const ModelIncludeList& list, int object) const;

  std::vector<ModelObject> objects_;
  std::vector<ModelTag> tags_;
  Fraction time_{0, 1};
  int32_t rate_ = 25;
  std::vector<std::string> effects_;
};

// The key time of frame at rate: frame/rate in lowest terms, frame/1 at rate 0.
Fraction TimeOfFrame(int32_t frame, int32_t rate);

}  // namespace kestrove_fuzz

#endif

// The host's animation table: tracks and their keys.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// A track not yet inserted is in no document.
std::string DocumentName(const HostNode& track) {
  return track.document != nullptr ? track.document->name : std::string();
}

int32_t FrameRate(const HostNode& track) {
  return track.document != nullptr ? track.document->frame_rate : 0;
}

void RecordTrackChange(HostState& state, const HostNode& track, TrackAction action) {
  state.effects.Record(
      TrackChange{track.name, DocumentName(track), FrameRate(track), FirstLevelId(track.track_id), action});
}

// Reaches the track through the key's curve, so the curve must still be attached to a live track.
// A key without a value is recorded with an empty datum, which keeps "no value yet" apart from a
// stored 0.
void RecordKeyChange(HostState& state, const HostKey& key, KeyAction action) {
  const HostNode& track = *key.curve->track;
  state.effects.Record(KeyChange{track.name, DocumentName(track), FrameRate(track),
                                 FirstLevelId(track.track_id), key.time,
                                 key.has_value ? Datum(key.value) : Datum(), action});
}

HostNode* AnimationFindTrack(HostNode* object, const HostParamId* id) {
  HostState& state = Enter("animation.find_track");
  if (!CheckNodeOfType(state, object, NodeType::kObject, "animation.find_track") ||
      !CheckParamId(state, id, "animation.find_track")) {
    return nullptr;
  }
  return state.scene.FindTrack(*object, *id);
}

void AnimationRemoveTrack(HostNode* track) {
  HostState& state = Enter("animation.remove_track");
  if (!CheckNodeOfType(state, track, NodeType::kTrack, "animation.remove_track")) return;
  // A track that was allocated but not inserted goes without an effect, as its insertion was never
  // recorded either. The record comes before Delete because it reads the track's name, document
  // and id.
  if (!state.scene.IsPendingTrack(track)) RecordTrackChange(state, *track, TrackAction::kRemoved);
  state.scene.Delete(track);
}

HostNode* AnimationAllocateTrack(HostNode* object, const HostParamId* id) {
  HostState& state = Enter("animation.allocate_track");
  if (!CheckNodeOfType(state, object, NodeType::kObject, "animation.allocate_track") ||
      !CheckParamId(state, id, "animation.allocate_track")) {
    return nullptr;
  }
  // Tested after the argument checks, so a refused call does not reach the fault point.
  if (state.Fails(FaultPoint::kTrackAllocate)) return nullptr;
  // The new track stays pending and no effect is recorded; AnimationInsertTrack records it once it
  // is in the scene.
  return state.scene.AllocateTrack(*object, *id);
}

void AnimationInsertTrack(HostNode* object, HostNode* track) {
  HostState& state = Enter("animation.insert_track");
  if (!CheckNodeOfType(state, object, NodeType::kObject, "animation.insert_track") ||
      !CheckNodeOfType(state, track, NodeType::kTrack, "animation.insert_track")) {
    return;
  }
  // A second insertion of the same track is a breach and records nothing. The effect is recorded
  // after the insertion because the document name and frame rate come from the track's document,
  // which a pending track lacks.
  if (!state.scene.InsertTrack(*object, track)) {
    state.Breach("animation.insert_track: the track was inserted before");
    return;
  }
  RecordTrackChange(state, *track, TrackAction::kInserted);
}

// The two unnamed arguments are ignored: whatever they hold, the answer is the track's one curve.
// The track keeps ownership, so the pointer is good only as long as the track is.
HostCurve* AnimationTrackCurve(HostNode* track, int32_t, int32_t) {
  HostState& state = Enter("animation.track_curve");
  if (!CheckNodeOfType(state, track, NodeType::kTrack, "animation.track_curve")) return nullptr;
  if (state.Fails(FaultPoint::kTrackCurve)) return nullptr;
  return track->curve.get();
}

HostKey* AnimationAddKey(HostCurve* curve, const HostTime* time, int32_t) {
  HostState& state = Enter("animation.add_key");
  // A null curve or time fails quietly, while a curve that is no longer live is a breach.
  if (curve == nullptr || time == nullptr) return nullptr;
  if (!Tracked<HostCurve>::IsLive(curve)) {
    state.Breach("animation.add_key: the curve is not live");
    return nullptr;
  }
  if (state.Fails(FaultPoint::kKeyAdd)) return nullptr;
  HostKey& key = AddKey(*curve, *time);
  RecordKeyChange(state, key, KeyAction::kAdded);
  return &key;
}

int32_t AnimationSetKeyValue(HostKey* key, HostCurve* curve, const HostValue* value) {
  HostState& state = Enter("animation.set_key_value");
  // Setting a value is an operation of the key: the host has none to call it on.
  if (key == nullptr) {
    state.Breach("animation.set_key_value: no key");
    return 0;
  }
  if (curve == nullptr) return 0;
  // Both liveness tests come first, so that CurveHoldsKey does not read through a dead pointer. A
  // live key of another curve is refused as well.
  if (!Tracked<HostKey>::IsLive(key) || !Tracked<HostCurve>::IsLive(curve) || !CurveHoldsKey(*curve, key)) {
    state.Breach("animation.set_key_value: the key is not live on that curve");
    return 0;
  }
  if (!CheckValue(state, value, "animation.set_key_value")) return 0;
  if (state.Fails(FaultPoint::kKeyValue)) return 0;
  const auto* held = std::get_if<int32_t>(&value->datum);
  // A datum that is not an int32 leaves the key as it was and answers 0 without a breach.
  if (held == nullptr) return 0;
  key->value = *held;
  // Set before recording, since RecordKeyChange copies the value only when this flag is on. Adding
  // a key and then setting 5 records two effects: kAdded with an empty datum, then kValueSet with
  // 5.
  key->has_value = true;
  RecordKeyChange(state, *key, KeyAction::kValueSet);
  return 1;
}

}  // namespace

const HostAnimationTable& AnimationTable() {
  static const HostAnimationTable table = {
      sizeof(HostAnimationTable), AnimationFindTrack,  AnimationRemoveTrack, AnimationAllocateTrack,
      AnimationInsertTrack,       AnimationTrackCurve, AnimationAddKey,      AnimationSetKeyValue};
  return table;
}

}  // namespace hostsim

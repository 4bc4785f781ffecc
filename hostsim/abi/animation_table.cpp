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

// Answers 0 for a track in no document, as there is no rate to report.
int32_t FrameRate(const HostNode& track) {
  return track.document != nullptr ? track.document->frame_rate : 0;
}

void RecordTrackChange(HostState& s, const HostNode& track, TrackAction action) {
  s.effects.Record(
      TrackChange{track.name, DocumentName(track), FrameRate(track), FirstLevelId(track.track_id), action});
}

// Reaches the track through the key's curve, so both links must be set. A key without a value is
// recorded with an empty Datum, which keeps it distinct from a key whose value is 0.
void RecordKeyChange(HostState& s, const HostKey& key, KeyAction action) {
  const HostNode& track = *key.curve->track;
  s.effects.Record(KeyChange{track.name, DocumentName(track), FrameRate(track), FirstLevelId(track.track_id),
                             key.time, key.has_value ? Datum(key.value) : Datum(), action});
}

HostNode* AnimationFindTrack(HostNode* object, const HostParamId* id) {
  HostState& s = Enter("animation.find_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.find_track") ||
      !CheckParamId(s, id, "animation.find_track")) {
    return nullptr;
  }
  return s.scene.FindTrack(*object, *id);
}

void AnimationRemoveTrack(HostNode* track) {
  HostState& s = Enter("animation.remove_track");
  if (!CheckNodeOfType(s, track, NodeType::kTrack, "animation.remove_track")) return;
  // A pending track was never recorded as inserted, so its removal leaves no effect either. The
  // record is made before the deletion because it reads the track's name, document and id.
  if (!s.scene.IsPendingTrack(track)) RecordTrackChange(s, *track, TrackAction::kRemoved);
  s.scene.Delete(track);
}

HostNode* AnimationAllocateTrack(HostNode* object, const HostParamId* id) {
  HostState& s = Enter("animation.allocate_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.allocate_track") ||
      !CheckParamId(s, id, "animation.allocate_track")) {
    return nullptr;
  }
  if (s.Fails(FaultPoint::kTrackAllocate)) return nullptr;
  // The new track stays out of the effects until AnimationInsertTrack accepts it.
  return s.scene.AllocateTrack(*object, *id);
}

void AnimationInsertTrack(HostNode* object, HostNode* track) {
  HostState& s = Enter("animation.insert_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.insert_track") ||
      !CheckNodeOfType(s, track, NodeType::kTrack, "animation.insert_track")) {
    return;
  }
  // A second insertion of the same track is a breach and records no change.
  if (!s.scene.InsertTrack(*object, track)) {
    s.Breach("animation.insert_track: the track was inserted before");
    return;
  }
  // Recorded after the insertion, so that the effect can carry the document's name and frame rate.
  RecordTrackChange(s, *track, TrackAction::kInserted);
}

HostCurve* AnimationTrackCurve(HostNode* track, int32_t, int32_t) {
  HostState& s = Enter("animation.track_curve");
  if (!CheckNodeOfType(s, track, NodeType::kTrack, "animation.track_curve")) return nullptr;
  if (s.Fails(FaultPoint::kTrackCurve)) return nullptr;
  // The track keeps ownership of the curve; the caller gets a borrowed pointer.
  return track->curve.get();
}

HostKey* AnimationAddKey(HostCurve* curve, const HostTime* time, int32_t) {
  HostState& s = Enter("animation.add_key");
  // A null curve or time quietly yields no key, while a curve that is no longer live counts as a
  // breach.
  if (curve == nullptr || time == nullptr) return nullptr;
  if (!Tracked<HostCurve>::IsLive(curve)) {
    s.Breach("animation.add_key: the curve is not live");
    return nullptr;
  }
  if (s.Fails(FaultPoint::kKeyAdd)) return nullptr;
  HostKey& key = AddKey(*curve, *time);
  RecordKeyChange(s, key, KeyAction::kAdded);
  return &key;
}

int32_t AnimationSetKeyValue(HostKey* key, HostCurve* curve, const HostValue* value) {
  HostState& s = Enter("animation.set_key_value");
  // Setting a value is an operation of the key: the host has none to call it on.
  if (key == nullptr) {
    s.Breach("animation.set_key_value: no key");
    return 0;
  }
  if (curve == nullptr) return 0;
  // Liveness is tested first, so that CurveHoldsKey is reached only with a live key and curve. A
  // live key of another curve is still a breach.
  if (!Tracked<HostKey>::IsLive(key) || !Tracked<HostCurve>::IsLive(curve) || !CurveHoldsKey(*curve, key)) {
    s.Breach("animation.set_key_value: the key is not live on that curve");
    return 0;
  }
  if (!CheckValue(s, value, "animation.set_key_value")) return 0;
  if (s.Fails(FaultPoint::kKeyValue)) return 0;
  // Only an int32 value is accepted. Any other type answers 0 and leaves the key as it was, with
  // no effect recorded.
  const auto* held = std::get_if<int32_t>(&value->datum);
  if (held == nullptr) return 0;
  key->value = *held;
  // Set before recording, because RecordKeyChange reports the value only when this flag is true.
  key->has_value = true;
  RecordKeyChange(s, *key, KeyAction::kValueSet);
  return 1;
}

}  // namespace

const HostAnimationTable& AnimationTable() {
  // The entries are positional: the size comes first and the functions must keep the order of the
  // struct's fields.
  static const HostAnimationTable table = {
      sizeof(HostAnimationTable), AnimationFindTrack,  AnimationRemoveTrack, AnimationAllocateTrack,
      AnimationInsertTrack,       AnimationTrackCurve, AnimationAddKey,      AnimationSetKeyValue};
  return table;
}

}  // namespace hostsim

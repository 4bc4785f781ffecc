// Animation tracks, curves and keys of host objects.
#ifndef KESTROVE_HOST_ANIMATION_H
#define KESTROVE_HOST_ANIMATION_H

#include "host/param_id.h"
#include "host/value.h"

namespace host {

// The track that animates parameter id of object, or null.
inline HostNode* FindTrack(HostNode* object, const ParamId& id) {
  return id.Handle() ? Tables()->animation->find_track(object, id.Handle()) : nullptr;
}

// Takes a track off its object, or gives back one not inserted yet; the host
// frees it.
inline void RemoveTrack(HostNode* track) {
  Tables()->animation->remove_track(track);
}

// A new track for parameter id of object, not yet inserted, or null.
inline HostNode* AllocateTrack(HostNode* object, const ParamId& id) {
  return id.Handle() ? Tables()->animation->allocate_track(object, id.Handle()) : nullptr;
}

inline void InsertTrack(HostNode* object, HostNode* track) {
  Tables()->animation->insert_track(object, track);
}

inline HostCurve* TrackCurve(HostNode* track) {
  return Tables()->animation->track_curve(track, HOST_CURVE_CREATE, HOST_CURVE_VALUES);
}

// A new key at time, or null when the host adds none.
inline HostKey* AddKey(HostCurve* curve, const HostTime& time) {
  return Tables()->animation->add_key(curve, &time, 0);
}

inline bool SetKeyValue(HostKey* key, HostCurve* curve, const Value& value) {
  return value.Handle() && Tables()->animation->set_key_value(key, curve, value.Handle()) != 0;
}

}  // namespace host

#endif

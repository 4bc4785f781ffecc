#include "source/bake.h"

#include "host/animation.h"
#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/bake_keys.h"
#include "source/console_line.h"
#include "source/listed_objects_snapshot.h"
#include "source/parameter_defaults.h"

namespace {

// The tracks of one bake: the same frames, start state and document for
// every object.
class TrackBake {
 public:
  TrackBake(HostNode* document, FrameList& frames, int32_t start_hidden, EvaluationHandles& handles)
      : document_(document), frames_(frames), startHidden_(start_hidden), handles_(handles) {}

  void BakeTracks(HostNode* object) {
    BakeTrack(object, HOST_OBJECT_SHOW_IN_EDITOR);
    BakeTrack(object, HOST_OBJECT_SHOW_IN_RENDER);
  }

 private:
  void BakeTrack(HostNode* object, int32_t parameter);
  HostNode* BuildTrack(HostNode* object, int32_t parameter, const char** refusal);

  HostNode* document_;
  FrameList& frames_;
  int32_t startHidden_;
  EvaluationHandles& handles_;
};

// A key at time holding mode; false when the host adds no key or refuses its
// value.
bool AddValuedKey(HostNode* track, HostCurve* curve, const BakeKey& key) {
  HostKey* added = host::AddKey(curve, key.time);
  if (!added) return false;
  host::Value value = host::Value::Int32(key.mode);
  return host::SetKeyValue(added, host::TrackCurve(track), value);
}

// The new track is built whole before the old one goes, so a host that
// refuses any call leaves the parameter's animation as it was. An empty list
// leaves the parameter without a track, like one never baked.
void TrackBake::BakeTrack(HostNode* object, int32_t parameter) {
  // Without the id no old track can be found, and a new one would go in beside it.
  host::ParamId old_id(parameter);
  if (!old_id.Handle()) {
    PrintConsoleText(BakeLeftVisibilityUnchanged(parameter, "the host could not name the parameter"));
    return;
  }
  HostNode* old_track = host::FindTrack(object, old_id);
  if (frames_.Count() == 0) {
    if (old_track) host::RemoveTrack(old_track);
    return;
  }
  const char* refusal = nullptr;
  HostNode* track = BuildTrack(object, parameter, &refusal);
  if (!track) {
    PrintConsoleText(BakeLeftVisibilityUnchanged(parameter, refusal));
    return;
  }
  if (old_track) host::RemoveTrack(old_track);
  host::InsertTrack(object, track);
}

// Every key of the list in time order. Null, with what the host refused,
// when any call fails; nothing half-built is left.
HostNode* TrackBake::BuildTrack(HostNode* object, int32_t parameter, const char** refusal) {
  HostNode* track = host::AllocateTrack(object, host::ParamId(parameter, HOST_DATA_TYPE_INT32));
  if (!track) {
    *refusal = "the host made no track";
    return nullptr;
  }
  HostCurve* curve = host::TrackCurve(track);
  if (!curve) {
    *refusal = "the host gave the track no curve";
    host::RemoveTrack(track);
    return nullptr;
  }
  int32_t rate;
  if (!ReadFrameRate(document_, handles_.frameRate.Handle(), handles_.read.Handle(), &rate)) {
    *refusal = "the host gave no frame rate";
    host::RemoveTrack(track);
    return nullptr;
  }
  const BakeKeys keys(frames_.Ascending(), startHidden_, rate);
  bool complete = true;
  for (int64_t i = 0; i < keys.Count() && complete; ++i) complete = AddValuedKey(track, curve, keys.At(i));
  if (!complete) {
    *refusal = "the host refused a key";
    host::RemoveTrack(track);
    return nullptr;
  }
  return track;
}

}  // namespace

void BakeTag(HostNode* document, HostNode* tag, FrameList& frames, int32_t start_hidden,
             EvaluationHandles& handles) {
  PrintConsoleText(BakeStarted());
  HostNode* object = host::TagObject(tag);
  if (!object) {
    PrintConsoleText(BakeWithoutObject());
    return;
  }
  TrackBake bake(document, frames, start_hidden, handles);
  bake.BakeTracks(object);
  host::Container data = host::DataContainer(tag);
  if (data.GetInt32(KESTROVE_BAKE_FOLLOWERS, kBakeListedObjectsDefault) == 0) return;
  // Every listed object is known before the first one is baked, so that a
  // list the host cannot give whole leaves all of them as they were.
  ListedObjectsSnapshot listed;
  const ListedObjectsSnapshot::Reading reading = listed.Read(data, KESTROVE_OBJECTS, document, object);
  if (reading == ListedObjectsSnapshot::Reading::kUnreadable) {
    PrintConsoleText(BakeCouldNotReadObjectsList());
    return;
  }
  if (reading == ListedObjectsSnapshot::Reading::kNoMemory) {
    PrintConsoleText(BakeHadNoMemoryForObjectsList());
    return;
  }
  for (int64_t i = 0; i < listed.Count(); ++i) {
    if (HostNode* listed_object = listed.At(i)) bake.BakeTracks(listed_object);
  }
}

#include "source/bake.h"

#include "host/animation.h"
#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/bake_keys.h"
#include "source/console_line.h"
#include "source/listed_object_delay.h"
#include "source/listed_objects_snapshot.h"
#include "source/new_tag_values.h"
#include "source/object_plan.h"
#include "source/visibility_settings.h"

namespace {

// The tag's object follows itself.
constexpr PlanRow kTagKeys = {nullptr, 0, 0, false};

// The tracks of one bake: the same frames, start state, settings and
// document for every object.
class TrackBake {
 public:
  TrackBake(HostNode* document, FrameList& frames, int32_t start_hidden, const VisibilitySettings& settings,
            HostHandles& handles)
      : document_(document),
        frames_(frames),
        start_hidden_(start_hidden),
        settings_(settings),
        handles_(handles) {}

  // Only the written visibilities (the Switch control): the other track stays as it is.
  void BakeTracks(HostNode* object, const PlanRow& plan) {
    const int64_t removed_before = editor_removed_ + render_removed_;
    if (settings_.editor) BakeTrack(object, HOST_OBJECT_SHOW_IN_EDITOR, plan);
    if (settings_.render) BakeTrack(object, HOST_OBJECT_SHOW_IN_RENDER, plan);
    if (editor_removed_ + render_removed_ > removed_before) ++objects_cleared_;
  }

  // What an empty list took away, once all objects are baked.
  ConsoleText EmptyListRemovals() const {
    return BakeRemovedTracksOfEmptyList(editor_removed_, render_removed_, objects_cleared_);
  }

 private:
  void BakeTrack(HostNode* object, int32_t parameter, const PlanRow& plan);
  HostNode* BuildTrack(HostNode* object, int32_t parameter, const PlanRow& plan, const char** refusal);

  HostNode* document_;
  FrameList& frames_;
  int32_t start_hidden_;
  VisibilitySettings settings_;
  HostHandles& handles_;
  // Old tracks an empty list removed, and the objects they were on.
  int64_t editor_removed_ = 0;
  int64_t render_removed_ = 0;
  int64_t objects_cleared_ = 0;
};

// A key at time holding mode; false when the host adds no key or refuses its
// value.
bool AddValuedKey(HostNode* track, HostCurve* curve, TimeValue time, int32_t mode) {
  HostKey* added = host::AddKey(curve, time);
  if (!added) return false;
  host::Value value = host::Value::Int32(mode);
  return host::SetKeyValue(added, host::TrackCurve(track), value);
}

// The new track is built whole before the old one goes, so a host that
// refuses any call leaves the parameter's animation as it was. An empty list
// leaves the parameter without a track, like one never baked.
void TrackBake::BakeTrack(HostNode* object, int32_t parameter, const PlanRow& plan) {
  // Without the id no old track can be found, and a new one would go in beside it.
  host::ParamId old_id(parameter);
  if (!old_id.Handle()) {
    PrintConsoleText(BakeLeftVisibilityUnchanged(parameter, "the host could not name the parameter"));
    return;
  }
  HostNode* old_track = host::FindTrack(object, old_id);
  if (frames_.Count() == 0) {
    if (!old_track) return;
    host::RemoveTrack(old_track);
    if (parameter == HOST_OBJECT_SHOW_IN_EDITOR) {
      ++editor_removed_;
    } else {
      ++render_removed_;
    }
    return;
  }
  const char* refusal = nullptr;
  HostNode* track = BuildTrack(object, parameter, plan, &refusal);
  if (!track) {
    PrintConsoleText(BakeLeftVisibilityUnchanged(parameter, refusal));
    return;
  }
  if (old_track) host::RemoveTrack(old_track);
  host::InsertTrack(object, track);
}

// Every key of the list in time order. Null, with what the host refused,
// when any call fails; nothing half-built is left.
HostNode* TrackBake::BuildTrack(HostNode* object, int32_t parameter, const PlanRow& plan,
                                const char** refusal) {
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
  if (!ReadFrameRate(document_, handles_.frame_rate.Handle(), handles_.read.Handle(), &rate)) {
    *refusal = "the host gave no frame rate";
    host::RemoveTrack(track);
    return nullptr;
  }
  const BakeKeys keys(frames_.Ascending(), start_hidden_, rate, plan.offset);
  bool complete = true;
  for (int64_t i = 0; i < keys.Count() && complete; ++i) {
    const BakeKey key = keys.At(i);
    const int32_t mode = plan.opposite ? settings_.Opposite(key.mode) : settings_.Written(key.mode);
    complete = AddValuedKey(track, curve, key.time, mode);
  }
  if (!complete) {
    *refusal = "the host refused a key";
    host::RemoveTrack(track);
    return nullptr;
  }
  return track;
}

// Every listed and opposite object is known before the first one is baked,
// so that a list the host cannot give whole leaves all of them as they were.
// An object in both lists ends with the opposite keys, as it plays.
void BakeListedAndOppositeObjects(HostNode* document, host::Container data, HostNode* object,
                                  FrameList& frames, TrackBake& bake) {
  ListedObjectsSnapshot listed;
  ListedObjectsSnapshot opposite;
  ListedObjectsSnapshot::Reading reading = listed.Read(data, KESTROVE_OBJECTS, document);
  if (reading == ListedObjectsSnapshot::Reading::kRead)
    reading = opposite.Read(data, KESTROVE_OPPOSITE, document);
  if (reading == ListedObjectsSnapshot::Reading::kUnreadable) {
    PrintConsoleText(BakeCouldNotReadObjectLists());
    return;
  }
  if (reading == ListedObjectsSnapshot::Reading::kNoMemory) {
    PrintConsoleText(BakeHadNoMemoryForObjectLists());
    return;
  }
  const int32_t delay = listed.Count() > 0 ? data.GetInt32(KESTROVE_DELAY, kNewTagDelay) : 0;
  ObjectPlan plan;
  if (!plan.Make(listed, opposite, object, delay, ReadObjectOrder(data))) {
    PrintConsoleText(BakeHadNoMemoryForObjectLists());
    return;
  }
  for (int64_t i = 0; i < plan.Count(); ++i) {
    const PlanRow& row = plan.At(i);
    if (ShiftedFramesInRange(frames.Ascending(), row.offset)) {
      bake.BakeTracks(row.object, row);
    } else {
      PrintConsoleText(BakeDelayLeavesFrameRange(row.place, row.offset));
    }
  }
}

}  // namespace

// An empty list says once, after every object, which tracks it removed.
void BakeTag(HostNode* document, HostNode* tag, FrameList& frames, int32_t start_hidden,
             HostHandles& handles) {
  PrintConsoleText(BakeStarted());
  HostNode* object = host::TagObject(tag);
  if (!object) {
    PrintConsoleText(BakeWithoutObject());
    return;
  }
  host::Container data = host::DataContainer(tag);
  TrackBake bake(document, frames, start_hidden, ReadVisibilitySettings(data), handles);
  bake.BakeTracks(object, kTagKeys);
  if (data.GetInt32(KESTROVE_BAKE_OBJECTS, kNewTagBakeObjects) != 0)
    BakeListedAndOppositeObjects(document, data, object, frames, bake);
  if (frames.Count() == 0) PrintConsoleText(bake.EmptyListRemovals());
}

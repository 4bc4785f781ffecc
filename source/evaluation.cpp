#include "source/evaluation.h"

#include "host/node.h"
#include "source/new_tag_values.h"
#include "source/planned_object_modes.h"
#include "source/switch_rule.h"
#include "source/time_value.h"
#include "source/visibility_writes.h"

// Both lists are brought up to date before any write, so that an object that
// moved from one list to the other is not reset after its new write. A frame
// the host cannot tell gives a wrong mode: the evaluation then writes nothing,
// and every object keeps the mode it has until one that can read it.
void Evaluation::Run(HostNode* tag, HostNode* document, HostNode* object, FrameList& frames) {
  int32_t frame;
  if (!ReadCurrentFrame(document, handles_.document_time.Handle(), handles_.frame_rate.Handle(),
                        handles_.read.Handle(), &frame))
    return;
  host::Container data = host::DataContainer(tag);
  const VisibilitySettings settings = ReadVisibilitySettings(data);
  if (ApplyStartState(data, object, settings)) {
    host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
    // The start state just written is right only before the first listed
    // frame: the frame rule must run again wherever the document stands.
    last_frame_skippable_ = 0;
  }
  ApplyFrameRule(object, frames, frame, settings);
  const ListEntries listed = rememberedObjects.Update(data, document, handles_, settings, object);
  const ListEntries opposite = rememberedOpposites.Update(data, document, handles_, settings, object);
  // Without listed objects the delay has nothing to delay.
  const int32_t delay = listed.Count() > 0 ? data.GetInt32(KESTROVE_DELAY, kNewTagDelay) : 0;
  const ObjectOrder order = ReadObjectOrder(data);
  if (!PlanUpToDate(object, delay, order)) {
    planned_ = plan_.Make(listed, opposite, object, delay, order);
    plan_object_ = object;
    plan_delay_ = delay;
    plan_order_ = order;
    plan_listed_revision_ = rememberedObjects.Revision();
    plan_opposite_revision_ = rememberedOpposites.Revision();
  }
  const RuleAtFrame rule = {frames.Ascending(), cachedStartHidden, frame};
  WritePlannedObjects(plan_, object, handles_, settings, rule, ListedObjectsCopy(rule, delay));
}

// A plan the host had no memory for is asked for again at every evaluation.
bool Evaluation::PlanUpToDate(const HostNode* object, int32_t delay, const ObjectOrder& order) const {
  return planned_ && object == plan_object_ && delay == plan_delay_ && order == plan_order_ &&
         rememberedObjects.Revision() == plan_listed_revision_ &&
         rememberedOpposites.Revision() == plan_opposite_revision_;
}

// Takes over a changed start-hidden switch at once, whatever the frame.
bool Evaluation::ApplyStartState(host::Container data, HostNode* object, const VisibilitySettings& settings) {
  int32_t start_hidden = data.GetInt32(KESTROVE_START_HIDDEN, 0) != 0 ? 1 : 0;
  if (start_hidden == cachedStartHidden) return false;
  WriteMode(handles_, object, settings, settings.Written(StartMode(start_hidden)));
  cachedStartHidden = start_hidden;
  return true;
}

// Every frame gets its own mode, whatever was evaluated before it; an empty
// list leaves the object as it is. One search finds both whether the frame
// is listed and its mode, first where the last one ended: playback moves a
// frame at a time.
void Evaluation::ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame,
                                const VisibilitySettings& settings) {
  if (frame == lastFrame && last_frame_skippable_ && frames.Revision() == last_revision_ &&
      settings == last_settings_)
    return;
  bool listed = false;
  if (frames.Count() > 0) {
    const AscendingFrames ascending = frames.Ascending();
    const int64_t deciding = frames.LastAtOrBelowNear(frame, last_deciding_);
    last_deciding_ = deciding;
    listed = deciding >= 0 && ascending.frames[deciding] == frame;
    WriteMode(handles_, object, settings, settings.Written(ModeFromDeciding(deciding, cachedStartHidden)));
  }
  lastFrame = frame;
  last_frame_skippable_ = listed ? 0 : 1;
  last_revision_ = frames.Revision();
  last_settings_ = settings;
}

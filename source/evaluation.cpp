#include "source/evaluation.h"

#include "host/node.h"
#include "source/parameter_defaults.h"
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
  if (!ReadCurrentFrame(document, handles.documentTime.Handle(), handles.frameRate.Handle(),
                        handles.read.Handle(), &frame))
    return;
  host::Container data = host::DataContainer(tag);
  const VisibilitySettings settings = ReadVisibilitySettings(data);
  if (ApplyStartState(data, object, settings)) {
    host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
    // The start state just written is right only before the first listed
    // frame: the frame rule must run again wherever the document stands.
    lastFrameUnlisted = 0;
  }
  ApplyFrameRule(object, frames, frame, settings);
  const ListEntries listed = listedObjects.Update(data, document, handles, settings, object);
  const ListEntries opposite = oppositeObjects.Update(data, document, handles, settings, object);
  // Without listed objects the delay has nothing to delay.
  const int32_t delay = listed.Count() > 0 ? data.GetInt32(KESTROVE_DELAY, kDelayDefault) : 0;
  if (!PlanUpToDate(object, delay)) {
    planned = plan.Make(listed, opposite, object, delay);
    planObject = object;
    planDelay = delay;
    planListedRevision = listedObjects.Revision();
    planOppositeRevision = oppositeObjects.Revision();
  }
  const RuleAtFrame rule = {frames.Ascending(), startHidden, frame};
  WritePlannedObjects(plan, object, handles, settings, rule, ListedObjectsCopy(rule, delay));
}

// A plan the host had no memory for is asked for again at every evaluation.
bool Evaluation::PlanUpToDate(const HostNode* object, int32_t delay) const {
  return planned && object == planObject && delay == planDelay &&
         listedObjects.Revision() == planListedRevision && oppositeObjects.Revision() == planOppositeRevision;
}

// Takes over a changed start-hidden switch at once, whatever the frame.
bool Evaluation::ApplyStartState(host::Container data, HostNode* object, const VisibilitySettings& settings) {
  int32_t start_hidden = data.GetInt32(KESTROVE_START_HIDDEN, 0) != 0 ? 1 : 0;
  if (start_hidden == startHidden) return false;
  WriteMode(handles, object, settings, settings.Written(StartMode(start_hidden)));
  startHidden = start_hidden;
  return true;
}

// Every frame gets its own mode, whatever was evaluated before it; an empty
// list leaves the object as it is. One search finds both whether the frame
// is listed and its mode, first where the last one ended: playback moves a
// frame at a time.
void Evaluation::ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame,
                                const VisibilitySettings& settings) {
  if (frame == lastFrame && lastFrameUnlisted && frames.Revision() == lastRevision &&
      settings == lastSettings)
    return;
  bool listed = false;
  if (frames.Count() > 0) {
    const AscendingFrames ascending = frames.Ascending();
    const int64_t deciding = frames.LastAtOrBelowNear(frame, lastDeciding);
    lastDeciding = deciding;
    listed = deciding >= 0 && ascending.frames[deciding] == frame;
    WriteMode(handles, object, settings, settings.Written(ModeFromDeciding(deciding, startHidden)));
  }
  lastFrame = frame;
  lastFrameUnlisted = listed ? 0 : 1;
  lastRevision = frames.Revision();
  lastSettings = settings;
}

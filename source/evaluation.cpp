#include "source/evaluation.h"

#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/switch_rule.h"
#include "source/time_value.h"
#include "source/visibility_writes.h"

void Evaluation::Run(HostNode* tag, HostNode* document, HostNode* object, FrameList& frames) {
  host::Container data = host::DataContainer(tag);
  if (ApplyStartState(data, object)) {
    host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
    // The start state just written is right only before the first listed
    // frame: the frame rule must run again wherever the document stands.
    lastFrameUnlisted = 0;
  }
  TimeValue time = ReadDocumentTime(document, handles.documentTime.Handle(), handles.read.Handle());
  int32_t rate = ReadFrameRate(document, handles.frameRate.Handle(), handles.read.Handle());
  ApplyFrameRule(object, frames, FrameOfTime(time, rate));
  listedObjects.Apply(data, document, object, handles);
}

// Takes over a changed start-hidden switch at once, whatever the frame.
bool Evaluation::ApplyStartState(host::Container data, HostNode* object) {
  int32_t start_hidden = data.GetInt32(KESTROVE_START_HIDDEN, 0) != 0 ? 1 : 0;
  if (start_hidden == startHidden) return false;
  WriteMode(handles, object, StartMode(start_hidden));
  startHidden = start_hidden;
  return true;
}

// Every frame gets its own mode, whatever was evaluated before it; an empty
// list leaves the object as it is.
void Evaluation::ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame) {
  if (frame == lastFrame && lastFrameUnlisted && frames.Revision() == lastRevision) return;
  bool listed = false;
  if (frames.Count() > 0) {
    const AscendingFrames ascending = frames.Ascending();
    const int64_t deciding = frames.LastAtOrBelow(frame);
    listed = deciding >= 0 && ascending.frames[deciding] == frame;
    WriteMode(handles, object, ModeAtFrame(ascending, startHidden, frame));
  }
  lastFrame = frame;
  lastFrameUnlisted = listed ? 0 : 1;
  lastRevision = frames.Revision();
}

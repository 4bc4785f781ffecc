// The evaluation hook's part: the tag's object takes the mode the switch rule
// gives for the document's frame, and the listed objects take the object's
// modes.
#ifndef KESTROVE_SOURCE_EVALUATION_H
#define KESTROVE_SOURCE_EVALUATION_H

#include "host/container.h"
#include "source/evaluation_handles.h"
#include "source/frame_list.h"
#include "source/listed_object_modes.h"

class Evaluation {
 public:
  void Run(HostNode* tag, HostNode* document, HostNode* object, FrameList& frames);

  // The start state the evaluation last applied; the drop-down's labels and
  // the bake follow it rather than the parameter.
  int32_t StartHidden() const { return startHidden; }
  void SetStartHidden(int32_t start_hidden) { startHidden = start_hidden; }

  EvaluationHandles& Handles() { return handles; }
  // Returns the storage of the listed objects to the host.
  void Release() { listedObjects.Release(); }

 private:
  bool ApplyStartState(host::Container data, HostNode* object);
  void ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame);

  int32_t startHidden = 0;
  // The last frame at which the frame rule ran.
  int32_t lastFrame = 0;
  // 1 while lastFrame was found unlisted and neither the list (its revision)
  // nor the start state has changed since: only then may an evaluation at the
  // same frame skip the frame rule.
  int32_t lastFrameUnlisted = 0;
  uint64_t lastRevision = 0;
  ListedObjectModes listedObjects;
  EvaluationHandles handles;
};

#endif

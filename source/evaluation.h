// The evaluation hook's part: the tag's object takes the mode the switch rule
// gives for the document's frame, the listed objects take the object's modes
// (or delayed ones) and the opposite objects the opposite modes.
#ifndef KESTROVE_SOURCE_EVALUATION_H
#define KESTROVE_SOURCE_EVALUATION_H

#include "host/container.h"
#include "res/description/kestrove.h"
#include "source/evaluation_handles.h"
#include "source/frame_list.h"
#include "source/remembered_list.h"
#include "source/visibility_settings.h"

class Evaluation {
 public:
  void Run(HostNode* tag, HostNode* document, HostNode* object, FrameList& frames);

  // The start state the evaluation last applied; the drop-down's labels and
  // the bake follow it rather than the parameter.
  int32_t StartHidden() const { return startHidden; }
  void SetStartHidden(int32_t start_hidden) { startHidden = start_hidden; }

  EvaluationHandles& Handles() { return handles; }
  // Returns the storage of the remembered lists to the host.
  void Release() {
    listedObjects.Release();
    oppositeObjects.Release();
  }

 private:
  bool ApplyStartState(host::Container data, HostNode* object, const VisibilitySettings& settings);
  void ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame, const VisibilitySettings& settings);

  int32_t startHidden = 0;
  // The last frame at which the frame rule ran.
  int32_t lastFrame = 0;
  // 1 while lastFrame was found unlisted and neither the list (its revision),
  // the start state nor what is written has changed since: only then may an
  // evaluation at the same frame skip the frame rule.
  int32_t lastFrameUnlisted = 0;
  uint64_t lastRevision = 0;
  VisibilitySettings lastSettings = {true, true, HOST_SHOW_ON};
  RememberedList listedObjects{KESTROVE_OBJECTS};
  RememberedList oppositeObjects{KESTROVE_OPPOSITE};
  EvaluationHandles handles;
};

#endif

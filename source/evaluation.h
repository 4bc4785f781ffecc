// The evaluation hook's part: the tag's object takes the mode the switch rule
// gives for the document's frame, then the objects of the plan theirs.
#ifndef KESTROVE_SOURCE_EVALUATION_H
#define KESTROVE_SOURCE_EVALUATION_H

#include "host/container.h"
#include "res/description/kestrove.h"
#include "source/evaluation_handles.h"
#include "source/frame_list.h"
#include "source/object_plan.h"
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
  // Returns the storage of the remembered lists and the plan to the host.
  void Release() {
    listedObjects.Release();
    oppositeObjects.Release();
    plan.Release();
  }

 private:
  bool ApplyStartState(host::Container data, HostNode* object, const VisibilitySettings& settings);
  void ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame, const VisibilitySettings& settings);
  bool PlanUpToDate(const HostNode* object, int32_t delay) const;

  int32_t startHidden = 0;
  // The last frame at which the frame rule ran.
  int32_t lastFrame = 0;
  // 1 while lastFrame was found unlisted and neither the list (its revision),
  // the start state nor what is written has changed since: only then may an
  // evaluation at the same frame skip the frame rule.
  int32_t lastFrameUnlisted = 0;
  // Where the last frame rule found its deciding frame: only a hint.
  int64_t lastDeciding = -1;
  uint64_t lastRevision = 0;
  VisibilitySettings lastSettings = {true, true, HOST_SHOW_ON};
  RememberedList listedObjects{KESTROVE_OBJECTS};
  RememberedList oppositeObjects{KESTROVE_OPPOSITE};
  // Made again only when a list, the delay or the tag's object changed.
  ObjectPlan plan;
  bool planned = false;
  const HostNode* planObject = nullptr;
  int32_t planDelay = 0;
  uint64_t planListedRevision = 0;
  uint64_t planOppositeRevision = 0;
  EvaluationHandles handles;
};

#endif

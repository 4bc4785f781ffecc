// The evaluation hook's part: the tag's object takes the mode the switch rule
// gives for the document's frame, then the objects of the plan theirs.
#ifndef KESTROVE_SOURCE_EVALUATION_H
#define KESTROVE_SOURCE_EVALUATION_H

#include "host/container.h"
#include "res/description/kestrove.h"
#include "source/frame_list.h"
#include "source/host_handles.h"
#include "source/object_plan.h"
#include "source/remembered_list.h"
#include "source/visibility_settings.h"

class Evaluation {
 public:
  void Run(HostNode* tag, HostNode* document, HostNode* object, FrameList& frames);

  // The start state the evaluation last applied; the drop-down's labels and
  // the bake follow it rather than the parameter.
  int32_t StartHidden() const { return cachedStartHidden; }
  void SetStartHidden(int32_t start_hidden) { cachedStartHidden = start_hidden; }

  HostHandles& Handles() { return handles_; }
  // Returns the storage of the remembered lists and the plan to the host.
  void Release() {
    rememberedObjects.Release();
    rememberedOpposites.Release();
    plan_.Release();
  }

 private:
  bool ApplyStartState(host::Container data, HostNode* object, const VisibilitySettings& settings);
  void ApplyFrameRule(HostNode* object, FrameList& frames, int32_t frame, const VisibilitySettings& settings);
  bool PlanUpToDate(const HostNode* object, int32_t delay, const ObjectOrder& order) const;

  // The fields the tag's description names keep its names.
  int32_t cachedStartHidden = 0;
  // The last frame at which the frame rule ran.
  int32_t lastFrame = 0;
  // 1 while lastFrame was found unlisted and neither the list (its revision),
  // the start state nor what is written has changed since: only then may an
  // evaluation at the same frame skip the frame rule.
  int32_t last_frame_skippable_ = 0;
  // Where the last frame rule found its deciding frame: only a hint.
  int64_t last_deciding_ = -1;
  uint64_t last_revision_ = 0;
  VisibilitySettings last_settings_ = {true, true, HOST_SHOW_ON};
  // The Objects list and the Opposite objects list as the last evaluation found them.
  RememberedList rememberedObjects{KESTROVE_OBJECTS};
  RememberedList rememberedOpposites{KESTROVE_OPPOSITE};
  // Made again only when a list, the delay, the order or the tag's object changed.
  ObjectPlan plan_;
  bool planned_ = false;
  const HostNode* plan_object_ = nullptr;
  int32_t plan_delay_ = 0;
  ObjectOrder plan_order_ = {kOrderListOrder, 0};
  uint64_t plan_listed_revision_ = 0;
  uint64_t plan_opposite_revision_ = 0;
  HostHandles handles_;
};

#endif

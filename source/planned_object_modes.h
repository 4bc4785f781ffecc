// The evaluation's part for the objects of the plan: a listed object takes
// the tag object's modes or, with a delay, the mode the switch rule gives its
// offset earlier; an opposite object is hidden where the tag's object is
// shown and shown where it is hidden, for swapping two versions of a model.
#ifndef KESTROVE_SOURCE_PLANNED_OBJECT_MODES_H
#define KESTROVE_SOURCE_PLANNED_OBJECT_MODES_H

#include "source/ascending_frames.h"
#include "source/host_handles.h"
#include "source/object_plan.h"
#include "source/visibility_settings.h"

// What the switch rule decides from, at the frame being evaluated.
struct RuleAtFrame {
  AscendingFrames ascending;
  int32_t start_hidden;
  int32_t frame;
};

// Whether the listed objects copy the modes the tag's object holds: without
// a delay, or without frames for a delay to shift.
inline bool ListedObjectsCopy(const RuleAtFrame& rule, int32_t delay) {
  return delay == 0 || rule.ascending.count == 0;
}

// Writes the rows in plan order after the tag's object has been written, so
// that an object in both lists ends opposite.
void WritePlannedObjects(const ObjectPlan& plan, HostNode* object, HostHandles& handles,
                         const VisibilitySettings& settings, const RuleAtFrame& rule, bool copy);

#endif

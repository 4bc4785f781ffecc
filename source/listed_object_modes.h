// The evaluation's part for the listed objects: every object of the tag's
// Objects list takes the tag object's modes, or, with a delay per object,
// the modes the object had that many frames before per place in the list.
#ifndef KESTROVE_SOURCE_LISTED_OBJECT_MODES_H
#define KESTROVE_SOURCE_LISTED_OBJECT_MODES_H

#include "source/ascending_frames.h"
#include "source/evaluation_handles.h"
#include "source/remembered_list.h"
#include "source/visibility_settings.h"

// What the switch rule decides from, at the frame being evaluated.
struct RuleAtFrame {
  AscendingFrames ascending;
  int32_t startHidden;
  int32_t frame;
};

// Whether the tag's own object, when listed, is written as a listed object:
// only when every entry copies its modes.
inline bool WritesTheTagsObject(const RuleAtFrame& rule, int32_t delay) {
  return delay == 0 || rule.ascending.count == 0;
}

// Writes the listed objects after the tag's object has been written.
void WriteListedObjects(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                        const VisibilitySettings& settings, const RuleAtFrame& rule, int32_t delay);

#endif

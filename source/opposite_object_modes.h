// The evaluation's part for the opposite objects: each object of the tag's
// Opposite objects list is hidden where the tag's object is shown and shown
// where it is hidden, for swapping two versions of a model.
#ifndef KESTROVE_SOURCE_OPPOSITE_OBJECT_MODES_H
#define KESTROVE_SOURCE_OPPOSITE_OBJECT_MODES_H

#include "source/evaluation_handles.h"
#include "source/remembered_list.h"
#include "source/visibility_settings.h"

// Writes the opposite objects after the listed objects, so that an object in
// both lists ends opposite. The tag's own object is never written.
void WriteOppositeObjects(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                          const VisibilitySettings& settings);

#endif

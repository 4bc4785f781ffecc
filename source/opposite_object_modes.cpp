/*
 * Reads the tag object's modes once, then gives their opposites to every other object in the list.
 */
#include "source/opposite_object_modes.h"

#include "source/visibility_writes.h"

void WriteOppositeObjects(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                          const VisibilitySettings& settings) {
  if (!object || entries.Count() == 0) return;
  // One read serves the whole loop, because the loop skips object and so leaves its modes alone.
  const HeldModes held = ReadSwitchedModes(handles, object, settings);
  const int32_t editor = settings.Opposite(held.editor);
  const int32_t render = settings.Opposite(held.render);
  for (int32_t i = 0; i < entries.Count(); ++i) {
    HostNode* opposite = entries.ObjectAt(i);
    if (opposite && opposite != object) WriteModes(handles, opposite, held.read, editor, render);
  }
}

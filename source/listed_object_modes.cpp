#include "source/listed_object_modes.h"

#include "source/listed_object_delay.h"
#include "source/switch_rule.h"
#include "source/visibility_writes.h"

namespace {

// Every entry gets the values the tag's object holds now, those the host can read.
void CopyObjectModes(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                     const VisibilitySettings& settings) {
  const HeldModes held = ReadSwitchedModes(handles, object, settings);
  for (int32_t i = 0; i < entries.Count(); ++i)
    WriteModes(handles, entries.ObjectAt(i), held.read, held.editor, held.render);
}

// The place counts the objects that exist, each once and never the tag's
// own, so a deleted object moves the later ones up. Each mode comes from the
// rule alone, whatever was evaluated before.
void WriteDelayedModes(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                       const VisibilitySettings& settings, const RuleAtFrame& rule, int32_t delay) {
  int64_t place = 0;
  for (int32_t i = 0; i < entries.Count(); ++i) {
    HostNode* listed = entries.ObjectAt(i);
    if (!listed || listed == object || entries.ListedBefore(i, listed)) continue;
    ++place;
    const int64_t frame = DelayedFrame(rule.frame, DelayOffset(place, delay));
    WriteMode(handles, listed, settings,
              settings.Written(ModeAtFrame(rule.ascending, rule.startHidden, frame)));
  }
}

}  // namespace

// Without frames the object keeps its modes, so a delay has nothing to delay.
void WriteListedObjects(const ListEntries& entries, HostNode* object, EvaluationHandles& handles,
                        const VisibilitySettings& settings, const RuleAtFrame& rule, int32_t delay) {
  if (!object || entries.Count() == 0) return;
  if (WritesTheTagsObject(rule, delay)) {
    CopyObjectModes(entries, object, handles, settings);
  } else {
    WriteDelayedModes(entries, object, handles, settings, rule, delay);
  }
}

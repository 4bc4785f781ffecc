#include "source/planned_object_modes.h"

#include "source/switch_rule.h"
#include "source/visibility_writes.h"

// The tag object's modes are read once, at the first row that needs them: no
// row is the tag's object, so no write changes them. Each delayed mode comes
// from the rule alone, whatever was evaluated before.
void WritePlannedObjects(const ObjectPlan& plan, HostNode* object, HostHandles& handles,
                         const VisibilitySettings& settings, const RuleAtFrame& rule, bool copy) {
  if (!object || plan.Count() == 0) return;
  HeldModes held = {};
  bool read = false;
  for (int64_t i = 0; i < plan.Count(); ++i) {
    const PlanRow& row = plan.At(i);
    if (!row.opposite && !copy) {
      const int64_t frame = DelayedFrame(rule.frame, row.offset);
      WriteMode(handles, row.object, settings,
                settings.Written(ModeAtFrame(rule.ascending, rule.start_hidden, frame)));
      continue;
    }
    if (!read) held = ReadWrittenModes(handles, object, settings);
    read = true;
    if (row.opposite) {
      WriteModes(handles, row.object, held.read, settings.Opposite(held.editor),
                 settings.Opposite(held.render));
    } else {
      WriteModes(handles, row.object, held.read, held.editor, held.render);
    }
  }
}

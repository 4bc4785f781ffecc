// What a new tag holds in the parameters that came after the first release.
// A scene saved before them has none of them, and its tags take these.
#ifndef KESTROVE_SOURCE_PARAMETER_DEFAULTS_H
#define KESTROVE_SOURCE_PARAMETER_DEFAULTS_H

#include <stdint.h>

#include "res/description/kestrove.h"
#include "source/visibility_settings.h"

inline constexpr int32_t kPatternFromDefault = 0;
inline constexpr int32_t kPatternToDefault = 100;
inline constexpr int32_t kPatternEveryDefault = 10;
inline constexpr int32_t kShiftByDefault = 0;
inline constexpr int32_t kBakeListedObjectsDefault = 0;
inline constexpr int32_t kSwitchDefault = kSwitchEditorAndRender;
inline constexpr int32_t kShownAsDefault = kShownAsOn;
inline constexpr int32_t kDelayDefault = 0;

struct ParameterDefault {
  int32_t id;
  int32_t value;
};

// In the order the tag writes them.
inline constexpr ParameterDefault kLaterParameterDefaults[] = {
    {KESTROVE_PATTERN_FROM, kPatternFromDefault},
    {KESTROVE_PATTERN_TO, kPatternToDefault},
    {KESTROVE_PATTERN_STEP, kPatternEveryDefault},
    {KESTROVE_SHIFT_BY, kShiftByDefault},
    {KESTROVE_BAKE_OBJECTS, kBakeListedObjectsDefault},
    {KESTROVE_SWITCH, kSwitchDefault},
    {KESTROVE_SHOWN_AS, kShownAsDefault},
    {KESTROVE_DELAY, kDelayDefault},
};

#endif

// What a new tag holds in the parameters that came after the first release
// (their default values; "Default" is an entry of Shown as, and the host's
// mode). A scene saved before them has none of them, and its tags take these.
#ifndef KESTROVE_SOURCE_NEW_TAG_VALUES_H
#define KESTROVE_SOURCE_NEW_TAG_VALUES_H

#include <stdint.h>

#include "res/description/kestrove.h"
#include "source/frame_pattern.h"
#include "source/object_order.h"
#include "source/visibility_settings.h"

inline constexpr int32_t kNewTagPatternFrom = 0;
inline constexpr int32_t kNewTagPatternTo = 100;
inline constexpr int32_t kNewTagPatternEvery = 10;
inline constexpr int32_t kNewTagShiftBy = 0;
inline constexpr int32_t kNewTagBakeObjects = 0;
inline constexpr int32_t kNewTagSwitch = kSwitchEditorAndRender;
inline constexpr int32_t kNewTagShownAs = kShownAsOn;
inline constexpr int32_t kNewTagDelay = 0;
inline constexpr int32_t kNewTagPatternKind = kPatternEvery;
inline constexpr int32_t kNewTagPatternSeed = 1;
inline constexpr int32_t kNewTagPatternShortestGap = 1;
inline constexpr int32_t kNewTagOrder = kOrderListOrder;

struct NewTagValue {
  int32_t id;
  int32_t value;
};

// In the order the tag writes them.
inline constexpr NewTagValue kNewTagValuesOfLaterParameters[] = {
    {KESTROVE_PATTERN_FROM, kNewTagPatternFrom},
    {KESTROVE_PATTERN_TO, kNewTagPatternTo},
    {KESTROVE_PATTERN_STEP, kNewTagPatternEvery},
    {KESTROVE_SHIFT_BY, kNewTagShiftBy},
    {KESTROVE_BAKE_OBJECTS, kNewTagBakeObjects},
    {KESTROVE_SWITCH, kNewTagSwitch},
    {KESTROVE_SHOWN_AS, kNewTagShownAs},
    {KESTROVE_DELAY, kNewTagDelay},
    {KESTROVE_PATTERN_KIND, kNewTagPatternKind},
    {KESTROVE_PATTERN_SEED, kNewTagPatternSeed},
    {KESTROVE_PATTERN_MIN_GAP, kNewTagPatternShortestGap},
    {KESTROVE_ORDER, kNewTagOrder},
};

#endif

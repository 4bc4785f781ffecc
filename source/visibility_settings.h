// The tag's choices of what it writes: which visibility it switches and what
// "shown" means, as the Switch and Shown as drop-downs number them.
#ifndef KESTROVE_SOURCE_VISIBILITY_SETTINGS_H
#define KESTROVE_SOURCE_VISIBILITY_SETTINGS_H

#include <stdint.h>

inline constexpr int32_t kSwitchEditorAndRender = 0;
inline constexpr int32_t kSwitchEditorOnly = 1;
inline constexpr int32_t kSwitchRenderOnly = 2;

inline constexpr int32_t kShownAsOn = 0;
inline constexpr int32_t kShownAsDefault = 1;

#endif

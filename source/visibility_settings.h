// The tag's choices of what it writes: the visibilities it writes (the
// Switch control) and what "shown" writes (Shown as). Hidden is always "off".
#ifndef KESTROVE_SOURCE_VISIBILITY_SETTINGS_H
#define KESTROVE_SOURCE_VISIBILITY_SETTINGS_H

#include <stdint.h>

#include "host/container.h"

// The entries of the Switch and Shown as drop-downs.
inline constexpr int32_t kSwitchEditorAndRender = 0;
inline constexpr int32_t kSwitchEditorOnly = 1;
inline constexpr int32_t kSwitchRenderOnly = 2;
inline constexpr int32_t kShownAsOn = 0;
inline constexpr int32_t kShownAsHostDefault = 1;

struct VisibilitySettings {
  bool editor;
  bool render;
  // HOST_SHOW_ON, or HOST_SHOW_DEFAULT to leave shown objects to the host's
  // own rule (a parent's or a layer's visibility).
  int32_t shown;

  // What is written for a mode of the switch rule.
  int32_t Written(int32_t rule_mode) const;
  // What an opposite object gets for a mode the tag's object holds.
  int32_t Opposite(int32_t held_mode) const;

  bool operator==(const VisibilitySettings&) const = default;
};

// From the two parameters; a value that names no entry counts as the first.
VisibilitySettings VisibilitySettingsOf(int32_t switch_entry, int32_t shown_as);
// From the tag's container, data.
VisibilitySettings ReadVisibilitySettings(host::Container data);

#endif

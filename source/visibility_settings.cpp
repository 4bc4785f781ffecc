/*
 * Turns the two drop-down values into the parameters to write and the mode that stands for shown,
 * then maps the rule's modes and held modes through that choice.
 */
#include "source/visibility_settings.h"

#include "host/abi/ids.h"
#include "res/description/kestrove.h"
#include "source/new_tag_values.h"

int32_t VisibilitySettings::Written(int32_t rule_mode) const {
  return rule_mode == HOST_SHOW_ON ? shown : rule_mode;
}

int32_t VisibilitySettings::Opposite(int32_t held_mode) const {
  // Only "off" counts as hidden: a tag object held at the host's default also turns its opposite
  // off.
  return held_mode == HOST_SHOW_OFF ? shown : HOST_SHOW_OFF;
}

VisibilitySettings VisibilitySettingsOf(int32_t switch_entry, int32_t shown_as) {
  const int32_t shown = shown_as == kShownAsHostDefault ? HOST_SHOW_DEFAULT : HOST_SHOW_ON;
  if (switch_entry == kSwitchEditorOnly) return {true, false, shown};
  if (switch_entry == kSwitchRenderOnly) return {false, true, shown};
  return {true, true, shown};
}

VisibilitySettings ReadVisibilitySettings(host::Container data) {
  return VisibilitySettingsOf(data.GetInt32(KESTROVE_SWITCH, kNewTagSwitch),
                              data.GetInt32(KESTROVE_SHOWN_AS, kNewTagShownAs));
}

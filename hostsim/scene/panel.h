// The attribute panel of a tag as the host shows it after the plug-in's
// description hook ran: what the CLI prints and tests read.
#ifndef KESTROVE_HOSTSIM_PANEL_H
#define KESTROVE_HOSTSIM_PANEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/resources/description_resource.h"
#include "hostsim/scene/datum.h"
#include "hostsim/scene/descriptions.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

struct CycleEntry {
  int32_t key = 0;
  std::string label;
};

struct PanelParameter {
  int32_t id = 0;
  std::string symbol;
  std::string label;
  ParameterKind kind = ParameterKind::kBoolean;
  int32_t group_id = 0;
  std::string group_label;
  // The tag container's value (nothing when it holds none; buttons hold none).
  Datum value;
  // Include lists: the names of the entries' objects that still exist in the tag's document.
  std::vector<std::string> included_objects;
  // Cycles: the entries in key order; the selected one's key is the container's value.
  bool has_entries_container = false;
  std::vector<CycleEntry> entries;
};

struct Panel {
  // False when the host could not start the build (no description registered, the tag not usable).
  bool built = false;
  // The description hook's answer and the flags it handed back.
  int32_t hook_answer = 0;
  int32_t flags = 0;
  std::vector<PanelParameter> parameters;
};

// Reads the covered parameters of the built description against the tag's container.
std::vector<PanelParameter> ReadPanelParameters(const HostDescription& description,
                                                const DescriptionResource& resource, const HostNode& tag);
// One line per parameter, such as `1013 KESTROVE_FRAME_LIST "Frames" cycle = 0 [0 "Frame Off - 10"]`.
std::vector<std::string> PanelTexts(const Panel& panel);

}  // namespace hostsim

#endif

/*
 * Takes a snapshot of a tag's parameters and turns it into text. `ReadPanelParameters` joins three
 * sources: the resource gives ids, labels, kinds and their order, the tag's container gives the
 * values, and the description's settings give the cycle entries. `PanelTexts` works from that copy
 * alone, so it needs no live nodes.
 */
#include "hostsim/scene/panel.h"

namespace hostsim {

namespace {

// The first group with the id wins; an id that matches no group gives an empty label.
std::string GroupLabel(const DescriptionResource& resource, int32_t group_id) {
  for (const DescriptionGroup& group : resource.groups) {
    if (group.id == group_id) return group.label;
  }
  return {};
}

}  // namespace

std::vector<PanelParameter> ReadPanelParameters(const HostDescription& description,
                                                const DescriptionResource& resource, const HostNode& tag) {
  std::vector<PanelParameter> parameters;
  for (const DescriptionParameter* declared : CoveredParameters(description, resource)) {
    PanelParameter parameter;
    parameter.id = declared->id;
    parameter.symbol = declared->symbol;
    parameter.label = declared->label;
    parameter.kind = declared->kind;
    parameter.group_id = declared->group_id;
    parameter.group_label = GroupLabel(resource, declared->group_id);
    if (declared->kind == ParameterKind::kIncludeList) {
      if (const HostIncludeList* list = tag.data.IncludeList(declared->id)) {
        for (size_t index = 0; index < list->entries.size(); ++index) {
          // Entries that are deleted or belong to another document are left out, so positions in
          // `included_objects` can differ from those in the list.
          if (const HostNode* object = IncludedObjectAt(*list, tag.document, static_cast<int32_t>(index))) {
            parameter.included_objects.push_back(object->name);
          }
        }
      }
    } else if (declared->kind != ParameterKind::kButton) {
      // An id the container doesn't hold leaves an empty datum, which `PanelTexts` prints as "=
      // -".
      parameter.value = tag.data.GetData(declared->id);
    }
    // This is a separate test and not a further branch above, because a cycle needs both its value
    // and its entries.
    if (declared->kind == ParameterKind::kCycle) {
      const auto settings = description.settings.find(declared->id);
      const HostContainer* entries = settings != description.settings.end()
                                         ? settings->second->SubContainer(HOST_CYCLE_ENTRIES_KEY)
                                         : nullptr;
      // Keeps a missing container apart from an empty one: the first prints "(no entries
      // container)", the second adds nothing to the line.
      parameter.has_entries_container = entries != nullptr;
      if (entries != nullptr) {
        for (const auto& [key, element] : entries->elements) {
          if (const auto* label = std::get_if<std::string>(&element))
            parameter.entries.push_back({key, *label});
        }
      }
    }
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

std::vector<std::string> PanelTexts(const Panel& panel) {
  std::vector<std::string> lines;
  for (const PanelParameter& p : panel.parameters) {
    std::string line = IntegerText(p.id) + " " + p.symbol + " " + DatumText(std::string(p.label)) + " " +
                       ParameterKindName(p.kind);
    if (p.kind == ParameterKind::kIncludeList) {
      line += " [";
      // Names are joined without quotes: Cube and Lamp give [Cube, Lamp], and a list with no
      // resolved objects gives [].
      for (size_t index = 0; index < p.included_objects.size(); ++index) {
        line += (index == 0 ? "" : ", ") + p.included_objects[index];
      }
      line += "]";
    } else if (p.kind != ParameterKind::kButton) {
      line += " = " + DatumText(p.value);
    }
    if (p.kind == ParameterKind::kCycle) {
      if (!p.has_entries_container) {
        line += " (no entries container)";
      } else {
        for (const CycleEntry& entry : p.entries)
          line += " [" + IntegerText(entry.key) + " " + DatumText(entry.label) + "]";
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace hostsim

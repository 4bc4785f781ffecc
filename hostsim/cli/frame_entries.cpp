/*
 * Turns the labels of a tag's drop-down back into frame numbers with their on or off mode. The
 * panel is built on the tag or on a copy, the list parameter is looked up in it by id, and its
 * entries are parsed in panel order; the first label that does not parse ends the read with an
 * error.
 */
#include "hostsim/cli/frame_entries.h"

#include <charconv>

namespace kestrove_cli {

namespace {

constexpr std::string_view kOnPrefix = "Frame On - ";
constexpr std::string_view kOffPrefix = "Frame Off - ";

bool IsBlank(std::string_view label) {
  return label.find_first_not_of(' ') == std::string_view::npos;
}

bool ParseEntry(std::string_view label, int32_t position, ListedFrame* frame) {
  frame->position = position;
  if (label.starts_with(kOnPrefix)) {
    frame->on = true;
    label.remove_prefix(kOnPrefix.size());
  } else if (label.starts_with(kOffPrefix)) {
    frame->on = false;
    label.remove_prefix(kOffPrefix.size());
  } else {
    return false;
  }
  // from_chars takes a minus sign but no leading blank or plus, and the check of end refuses text
  // after the number: "10" gives 10, "10 x" fails.
  const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), frame->frame);
  return error == std::errc() && end == label.data() + label.size();
}

}  // namespace

ActionError ReadListedFrames(ScriptSession& session, HostNode* tag, DropDownBuild build,
                             std::vector<ListedFrame>* frames) {
  frames->clear();
  int32_t list_id = 0;
  if (ActionError error = session.ParameterId("KESTROVE_FRAME_LIST", ParameterNames::kAny, &list_id))
    return error;
  hostsim::Panel panel;
  if (build == DropDownBuild::kOnTag) {
    panel = session.host().BuildPanel(tag, list_id);
  } else {
    std::string copy_error;
    session.RunUnshown([&] { panel = session.host().BuildPanelOnCopy(tag, list_id, &copy_error); });
    if (!copy_error.empty()) return "a copy of the document to build the drop-down on, but " + copy_error;
  }
  for (const hostsim::PanelParameter& parameter : panel.parameters) {
    if (parameter.id != list_id) continue;
    // Leads to the error below, unlike a container without entries, which reads as an empty list.
    if (!parameter.has_entries_container) break;
    for (const hostsim::CycleEntry& entry : parameter.entries) {
      // Succeeds with frames left empty; a blank label among several entries is an error instead.
      if (parameter.entries.size() == 1 && IsBlank(entry.label)) return std::nullopt;
      ListedFrame frame;
      if (!ParseEntry(entry.label, entry.key, &frame))
        return "drop-down entries of KESTROVE_FRAME_LIST such as \"Frame On - 10\", but entry " +
               std::to_string(entry.key) + " reads \"" + entry.label + "\"";
      frames->push_back(frame);
    }
    return std::nullopt;
  }
  return "a panel that shows the drop-down of KESTROVE_FRAME_LIST, but the host built none";
}

}  // namespace kestrove_cli

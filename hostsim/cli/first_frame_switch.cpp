/*
 * Plays the single frame before a range on a copy of the document and keeps one pair of modes per
 * object name, then looks for a timeline row whose first run has another mode than that pair.
 */
#include "hostsim/cli/first_frame_switch.h"

#include <limits>

namespace kestrove_cli {

std::optional<ModesByObject> ModesBefore(ScriptSession& session, HostNode* document, int32_t first) {
  // first - 1 below would overflow for this value.
  if (first == std::numeric_limits<int32_t>::min()) return std::nullopt;
  std::optional<std::vector<hostsim::ObjectTimeline>> played;
  session.RunUnshown([&] { played = session.playback().PlayFramesOnCopy(document, first - 1, first - 1); });
  if (!played) return std::nullopt;
  ModesByObject modes;
  for (const hostsim::ObjectTimeline& object : *played) {
    if (!object.runs.empty()) modes.emplace(object.object, object.runs.front());
  }
  return modes;
}

bool FirstFrameSwitches(const Timeline& timeline, const std::optional<ModesByObject>& before) {
  if (!before || timeline.frame_count <= 0) return false;
  for (const TimelineRow& row : timeline.rows) {
    const auto found = before->find(row.object);
    // An object the copy gave no modes for, or a row without runs, has nothing to compare and
    // counts as no switch.
    if (found == before->end() || row.runs.empty()) continue;
    const int32_t mode =
        row.parameter_id == HOST_OBJECT_SHOW_IN_EDITOR ? found->second.editor : found->second.render;
    if (row.runs.front().mode != mode) return true;
  }
  return false;
}

}  // namespace kestrove_cli

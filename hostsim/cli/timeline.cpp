#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

Timeline TimelineOfPlayback(const std::vector<hostsim::ObjectTimeline>& playback, int32_t first_frame) {
  Timeline timeline;
  timeline.first_frame = first_frame;
  for (const hostsim::ObjectTimeline& object : playback) {
    TimelineRow editor{object.object, HOST_OBJECT_SHOW_IN_EDITOR, "editor", {}};
    TimelineRow render{object.object, HOST_OBJECT_SHOW_IN_RENDER, "render", {}};
    for (const hostsim::FrameVisibility& frame : object.frames) {
      editor.modes.push_back(frame.editor);
      render.modes.push_back(frame.render);
    }
    timeline.frame_count = static_cast<int32_t>(editor.modes.size());
    timeline.rows.push_back(std::move(editor));
    timeline.rows.push_back(std::move(render));
  }
  return timeline;
}

}  // namespace kestrove_cli

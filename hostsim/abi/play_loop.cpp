/*
 * Steps a document through a range of frames and condenses what each object shows into runs. Each
 * pass sets the document's time, evaluates it, then reads the two modes of each object, with the
 * observer called on either side of the evaluation. The document is changed in place and keeps the
 * time of the last frame played.
 */
#include "hostsim/abi/play_loop.h"

#include <string>

#include "hostsim/abi/tag_calls.h"
#include "hostsim/scene/node_parameters.h"
#include "hostsim/scene/rational_time.h"

namespace hostsim {

std::vector<ObjectTimeline> EvaluateFrames(HostState& state, HostNode* document, int32_t first, int32_t last,
                                           const FrameObserver* observer) {
  std::vector<ObjectTimeline> timelines;
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state.Breach("PlayFrames: not a live document");
    return timelines;
  }
  if (document->frame_rate <= 0) {
    state.Message("cannot play frames at frame rate " + std::to_string(document->frame_rate));
    return timelines;
  }
  // One timeline per object, in the document's order before the first frame. The loop below
  // matches objects to timelines by position.
  for (const auto& object : document->objects) timelines.push_back({object->name, {}});
  // The 64-bit counter lets last be the largest int32_t without overflow. When first is above
  // last, nothing is evaluated and the timelines come back without runs.
  for (int64_t frame = first; frame <= last; ++frame) {
    // Frame 45 at rate 30 becomes 45/30, which is 1.5 seconds.
    document->time = ReducedTime({static_cast<double>(frame), static_cast<double>(document->frame_rate)});
    if (observer != nullptr && observer->before) observer->before(*document, static_cast<int32_t>(frame));
    Evaluate(state, document);
    const std::vector<HostNode*> objects = ObjectsOf(document);
    // The objects are listed anew after each evaluation, so both bounds are needed in case their
    // number has changed.
    for (size_t index = 0; index < objects.size() && index < timelines.size(); ++index) {
      const FrameVisibility modes{
          static_cast<int32_t>(frame),
          IntParameterOf(objects[index], HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT),
          IntParameterOf(objects[index], HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT)};
      ObjectTimeline& timeline = timelines[index];
      if (timeline.runs.empty() || timeline.runs.back().editor != modes.editor ||
          timeline.runs.back().render != modes.render)
        timeline.runs.push_back(modes);
      // Moves on even when no run was added, since this is what gives the last run its end.
      timeline.last_frame = modes.frame;
    }
    if (observer != nullptr && observer->after) observer->after(*document, static_cast<int32_t>(frame));
  }
  return timelines;
}

}  // namespace hostsim

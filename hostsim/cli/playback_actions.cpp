// The document's time and rate, evaluation and playback, and the animation
// the host holds for an object.
#include "hostsim/cli/action_handlers.h"
#include "hostsim/cli/first_frame_switch.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

// The highest frame rate a document takes; rates are whole and at least 1.
constexpr int32_t kHighestFrameRate = 1000;

}  // namespace

// Both checks run before playback is touched, so a malformed fraction or an absent document leaves
// the time as it was.
ActionError SetTime(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  HostTime time{0, 1};
  if (ActionError error = ParseFraction(arguments[0], "FRACTION", &time)) return error;
  if (ActionError error = session.Document(&document)) return error;
  session.playback().SetTime(document, time);
  return std::nullopt;
}

ActionError SetFrame(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  int32_t frame = 0;
  if (ActionError error = ParseWholeNumber(arguments[0], "N", &frame)) return error;
  if (ActionError error = session.Document(&document)) return error;
  // Frame N lies at N/rate seconds, passed undivided as numerator and denominator: frame 10 at 25
  // frames a second is 10/25.
  session.playback().SetTime(document, HostTime{static_cast<double>(frame),
                                                static_cast<double>(session.scene().FrameRate(document))});
  return std::nullopt;
}

ActionError SetFrameRate(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  int32_t rate = 0;
  if (ActionError error = ParseWholeNumber(arguments[0], "FPS", &rate)) return error;
  // Zero has to be refused here, because SetFrame uses the document's rate as the denominator of a
  // time. 1 and 1000 themselves pass.
  if (rate < 1 || rate > kHighestFrameRate)
    return "a frame rate from 1 to " + std::to_string(kHighestFrameRate) + " for FPS, got '" + arguments[0] +
           "'";
  if (ActionError error = session.Document(&document)) return error;
  session.playback().SetFrameRate(document, rate);
  return std::nullopt;
}

ActionError EvaluateOnce(ScriptSession& session, const ActionArguments&) {
  HostNode* document = nullptr;
  if (ActionError error = session.Document(&document)) return error;
  session.playback().Evaluate(document);
  return std::nullopt;
}

// Plays the range once, then draws what was recorded. The parsed range is checked before a
// document is asked for, and nothing plays when either fails.
ActionError PlayAndDrawTimeline(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  int32_t first = 0;
  int32_t last = 0;
  if (ActionError error = ParseFrameRange(arguments[0], arguments[1], &first, &last)) return error;
  if (ActionError error = session.Document(&document)) return error;
  // Read before PlayFrames, since evaluating the first frame may already change the modes;
  // FirstFrameSwitches needs the earlier ones to compare the timeline with.
  const auto before = ModesBefore(session, document, first);
  session.BeginPlayback();
  Timeline timeline =
      TimelineOfPlayback(session.playback().PlayFrames(document, first, last, &session.FrameMarker()), first);
  // Filled in before the timeline is output, which prints it as it then stands.
  timeline.first_frame_switches = FirstFrameSwitches(timeline, before);
  session.ShowNewEffects();
  session.output().Timeline(timeline);
  return std::nullopt;
}

ActionError ShowTracks(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* object = nullptr;
  if (ActionError error = session.Object(arguments[0], &object)) return error;
  const hostsim::HostScene& scene = session.scene();
  // The rate comes from the object's own document, so the frames listed for its keys fit the
  // document that holds the tracks.
  session.output().Tracks(
      {scene.Name(object), scene.FrameRate(scene.DocumentOf(object)), scene.Tracks(object)});
  return std::nullopt;
}

}  // namespace kestrove_cli

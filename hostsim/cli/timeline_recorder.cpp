/*
 * Stands between a run and its real output, handing every call on with the same arguments. On the
 * way it remembers the latest action's title and stores a copy of each timeline under it. The
 * output it wraps is held by reference and must outlive it, and an action has to be announced
 * before the timeline it draws, or the title would be that of an earlier one.
 */
#include "hostsim/cli/timeline_recorder.h"

namespace kestrove_cli {

void TimelineRecorder::Action(int line, std::string_view text) {
  action_ = "line " + std::to_string(line) + ": " + std::string(text);
  shown_.Action(line, text);
}

void TimelineRecorder::FrameStarted(int32_t frame, std::string_view document) {
  shown_.FrameStarted(frame, document);
}

void TimelineRecorder::FrameEnded() {
  shown_.FrameEnded();
}

void TimelineRecorder::Effect(const hostsim::Effect& effect, EffectOrigin origin) {
  shown_.Effect(effect, origin);
}

void TimelineRecorder::EffectsShown(std::string_view document) {
  shown_.EffectsShown(document);
}

void TimelineRecorder::Answer(std::string_view what, int32_t answer) {
  shown_.Answer(what, answer);
}

void TimelineRecorder::State(const TagStateView& state) {
  shown_.State(state);
}

void TimelineRecorder::Panel(std::string_view tag, const hostsim::Panel& panel) {
  shown_.Panel(tag, panel);
}

// Stores copies, so the list stays valid after the caller's timeline is gone. An action that draws
// two timelines yields two entries with the same title.
void TimelineRecorder::Timeline(const kestrove_cli::Timeline& timeline) {
  timelines_.push_back({action_, timeline});
  shown_.Timeline(timeline);
}

void TimelineRecorder::Tracks(const TracksView& tracks) {
  shown_.Tracks(tracks);
}

void TimelineRecorder::Tags(const TagListView& tags) {
  shown_.Tags(tags);
}

void TimelineRecorder::Frames(const FrameListView& frames) {
  shown_.Frames(frames);
}

void TimelineRecorder::Text(std::string_view text) {
  shown_.Text(text);
}

void TimelineRecorder::Note(std::string_view text) {
  shown_.Note(text);
}

void TimelineRecorder::Error(int line, std::string_view action, std::string_view message) {
  shown_.Error(line, action, message);
}

void TimelineRecorder::Report(const EndReport& report) {
  shown_.Report(report);
}

void TimelineRecorder::Stopped(int line) {
  shown_.Stopped(line);
}

}  // namespace kestrove_cli

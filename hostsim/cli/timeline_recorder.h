// Passes a run's output on unchanged and keeps every timeline it draws with
// the action that drew it, for a picture of the run made afterwards.
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_RECORDER_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_RECORDER_H

#include <vector>

#include "hostsim/cli/script_output.h"

namespace kestrove_cli {

class TimelineRecorder : public ScriptOutput {
 public:
  explicit TimelineRecorder(ScriptOutput& shown) : shown_(shown) {}

  void Action(int line, std::string_view text) override;
  void FrameStarted(int32_t frame, std::string_view document) override;
  void FrameEnded() override;
  void Effect(const hostsim::Effect& effect, EffectOrigin origin) override;
  void EffectsShown(std::string_view document) override;
  void Answer(std::string_view what, int32_t answer) override;
  void State(const TagStateView& state) override;
  void Panel(std::string_view tag, const hostsim::Panel& panel) override;
  void Timeline(const kestrove_cli::Timeline& timeline) override;
  void Tracks(const TracksView& tracks) override;
  void Tags(const TagListView& tags) override;
  void Frames(const FrameListView& frames) override;
  void Text(std::string_view text) override;
  void Note(std::string_view text) override;
  void Error(int line, std::string_view action, std::string_view message) override;
  void Report(const EndReport& report) override;
  void Stopped(int line) override;

  // In the order the actions drew them, each titled "line N: ACTION".
  const std::vector<TitledTimeline>& timelines() const { return timelines_; }

 private:
  ScriptOutput& shown_;
  std::string action_;
  std::vector<TitledTimeline> timelines_;
};

}  // namespace kestrove_cli

#endif

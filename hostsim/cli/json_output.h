// The run for machines: one JSON object per line. Effects keep the host's
// JSON form; what the CLI adds carries its own "kind" ("action", "answer",
// "tag_state", "panel", "panel_parameter", "timeline_row", "object_track", "help",
// "end").
#ifndef KESTROVE_HOSTSIM_CLI_JSON_OUTPUT_H
#define KESTROVE_HOSTSIM_CLI_JSON_OUTPUT_H

#include <ostream>

#include "hostsim/cli/script_output.h"

namespace kestrove_cli {

class JsonOutput : public ScriptOutput {
 public:
  explicit JsonOutput(std::ostream& out) : out_(out) {}

  void Action(int line, std::string_view text) override;
  void Effects(std::span<const hostsim::Effect> effects, bool playback) override;
  void Answer(std::string_view what, int32_t answer) override;
  void State(const TagStateView& state) override;
  void Panel(std::string_view tag, const hostsim::Panel& panel) override;
  void Timeline(const kestrove_cli::Timeline& timeline) override;
  void Tracks(const TracksView& tracks) override;
  void Text(std::string_view text) override;
  void Report(const EndReport& report) override;

 private:
  std::ostream& out_;
};

}  // namespace kestrove_cli

#endif

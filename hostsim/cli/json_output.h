// The run for machines: one JSON object per line. Effects keep the host's
// JSON form; what the CLI adds carries its own "kind" ("action", "frame",
// "answer", "tag_state", "tag_list", "frame_list", "panel", "panel_parameter",
// "timeline_row", "object_track", "help", "note", "error", "end"). docs/scripts.md has
// the fields of each.
#ifndef KESTROVE_HOSTSIM_CLI_JSON_OUTPUT_H
#define KESTROVE_HOSTSIM_CLI_JSON_OUTPUT_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hostsim/cli/script_output.h"

namespace kestrove_cli {

// One effect as one JSON object on one line, such as
// {"document":"Scene","id":901,"kind":"parameter_write","node":"Cube","route":"set_parameter","value":1};
// "document" only for an effect on a node in a document.
std::string EffectJson(const hostsim::Effect& effect);

class JsonOutput : public ScriptOutput {
 public:
  explicit JsonOutput(std::ostream& out) : out_(out) {}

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

 private:
  // A frame's record counts its effects, and comes before them: they wait
  // for the frame's end.
  struct OpenFrame {
    int32_t frame = 0;
    std::string document;
    std::vector<std::string> effects;
  };
  void EndFrame();

  std::ostream& out_;
  std::optional<OpenFrame> frame_;
};

}  // namespace kestrove_cli

#endif

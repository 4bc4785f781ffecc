// The run as people read it: each action echoed after "> " with the effects
// it caused beside it, one per line in a column of their own; what the action
// shows (panel, timeline, ...) follows indented below.
//
//   > press blink "add frame"          console: Given frame already defined 20
//                                       dirty Kestrove flags 64
#ifndef KESTROVE_HOSTSIM_CLI_TEXT_OUTPUT_H
#define KESTROVE_HOSTSIM_CLI_TEXT_OUTPUT_H

#include <ostream>

#include "hostsim/cli/effect_lines.h"
#include "hostsim/cli/script_output.h"
#include "hostsim/cli/timeline_text.h"

namespace kestrove_cli {

class TextOutput : public ScriptOutput {
 public:
  // echo_actions: false when a person types the actions at a prompt.
  // columns: the longest a timeline's lines may be.
  TextOutput(std::ostream& out, TimelineGlyphs glyphs, bool echo_actions, size_t columns = kFileColumns)
      : out_(out),
        glyphs_(glyphs),
        echo_actions_(echo_actions),
        columns_(columns),
        effect_lines_(EffectWidth(echo_actions, columns)) {}

  // The width of output that goes to a file or a pipe.
  static constexpr size_t kFileColumns = 100;
  // Where effects start when actions are echoed: past most actions' text.
  static constexpr size_t kEffectColumn = 38;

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
  // An effect or an answer: beside the echoed action, or under the one before.
  void EffectLine(std::string_view text);
  // A line of what the action shows, under the echoed action.
  void Line(std::string_view text, int indent = 1);
  void TimelineLine(std::string_view text);
  void FlushEcho();
  // How long an effect's line may be, after the column it starts in; never
  // so short that a key or two fill it.
  static size_t EffectWidth(bool echo_actions, size_t columns) {
    const size_t start = echo_actions ? kEffectColumn : 2;
    return columns > start + kFewestEffectColumns ? columns - start : kFewestEffectColumns;
  }
  static constexpr size_t kFewestEffectColumns = 40;

  std::ostream& out_;
  TimelineGlyphs glyphs_;
  bool echo_actions_;
  size_t columns_;
  std::string pending_echo_;
  // The lines of the effects not shown yet: an action's are set beside it.
  EffectLines effect_lines_;
};

}  // namespace kestrove_cli

#endif

// The run as people read it: each action echoed after "> " with the effects
// it caused beside it, one per line in a column of their own; what the action
// shows (panel, timeline, ...) follows indented below.
//
//   > press blink KESTROVE_ADD_FRAME    console: Given frame already defined 20
//                                       dirty Kestrove flags 64
#ifndef KESTROVE_HOSTSIM_CLI_TEXT_OUTPUT_H
#define KESTROVE_HOSTSIM_CLI_TEXT_OUTPUT_H

#include <ostream>

#include "hostsim/cli/script_output.h"
#include "hostsim/cli/timeline_text.h"

namespace kestrove_cli {

class TextOutput : public ScriptOutput {
 public:
  // echo_actions: false when a person types the actions at a prompt.
  TextOutput(std::ostream& out, TimelineGlyphs glyphs, bool echo_actions)
      : out_(out), glyphs_(glyphs), echo_actions_(echo_actions) {}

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
  // An effect or an answer: beside the echoed action, or under the one before.
  void EffectLine(std::string_view text);
  // A line of what the action shows, under the echoed action.
  void Line(std::string_view text, int indent = 1);
  void TimelineLine(std::string_view text);
  void FlushEcho();

  std::ostream& out_;
  TimelineGlyphs glyphs_;
  bool echo_actions_;
  std::string pending_echo_;
};

}  // namespace kestrove_cli

#endif

/*
 * Prints a run as lines of text, holding back the echo of the current action so that its first
 * effect can share the line. The echo waits in pending_echo_: an effect, an answer or a note joins
 * it when it is short enough, while other output flushes it to a line of its own first. Effects
 * are gathered in effect_lines_ and printed when EffectsShown asks for them, so that call has to
 * come before any output meant to stand below them. Column widths count bytes, not drawn
 * characters.
 */
#include "hostsim/cli/text_output.h"

#include <algorithm>

#include "hostsim/cli/key_times.h"
#include "hostsim/cli/printable_text.h"
#include "hostsim/cli/visibility_modes.h"
#include "hostsim/host_observation.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

using hostsim::IntegerText;
using hostsim::PanelParameter;
using hostsim::ParameterKind;

// Fills up with spaces but never cuts: "abc" at width 5 gains two spaces, and a text longer than
// width comes back as it is.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// Zero takes the plural, as in "0 frames". The third argument serves nouns that do not just add an
// s: 2 with "breach" and "breaches" gives "2 breaches".
std::string Plural(size_t count, const std::string& noun, const std::string& nouns = "") {
  return IntegerText(static_cast<int64_t>(count)) + " " +
         (count == 1      ? noun
          : nouns.empty() ? noun + "s"
                          : nouns);
}

// A button has no value and gives an empty text, which leaves its line ending in padding; Panel
// trims that off.
std::string ValueText(const PanelParameter& parameter) {
  if (parameter.kind == ParameterKind::kButton) return "";
  if (parameter.kind != ParameterKind::kIncludeList) return "= " + hostsim::DatumText(parameter.value);
  std::string names = "[";
  for (size_t index = 0; index < parameter.included_objects.size(); ++index)
    names += (index == 0 ? "" : ", ") + parameter.included_objects[index];
  return names + "]";
}

// A key without a value shows "-", so that it is not mistaken for one that holds 0.
std::string KeyText(const hostsim::KeyView& key, int32_t parameter_id, int32_t frame_rate) {
  std::string text = KeyTimeText(key.time, frame_rate) + " = ";
  if (!key.has_value) return text + "-";
  return text + IntegerText(key.value) + ModeSuffix(parameter_id, key.value);
}

std::string ModesText(const ObjectModes& modes) {
  return modes.object + ": editor " + ModeName(modes.editor) + ", render " + ModeName(modes.render);
}

std::string FrameText(const ListedFrame& frame) {
  return IntegerText(frame.frame) + (frame.on ? " on" : " off");
}

// Timeline takes this indent's length off the width it hands to TimelineText, so the indented
// lines still fit into columns_.
constexpr std::string_view kTimelineIndent = "  ";

}  // namespace

// Does nothing when no echo is waiting, so it can be called ahead of any output without leaving
// blank lines.
void TextOutput::FlushEcho() {
  if (pending_echo_.empty()) return;
  out_ << pending_echo_ << '\n';
  pending_echo_.clear();
}

// Without echoed actions there is no column to align to, and the effect becomes an ordinary
// indented line.
void TextOutput::EffectLine(std::string_view raw) {
  const std::string text = Printable(raw);
  if (!echo_actions_) {
    Line(text);
    return;
  }
  // An echo that would leave fewer than two spaces before the effect column goes on its own line.
  // With the column at 38, an echo of 36 bytes shares the line and one of 37 does not.
  if (pending_echo_.size() + 1 >= kEffectColumn) FlushEcho();
  std::string line =
      pending_echo_.empty() ? std::string(kEffectColumn, ' ') : Padded(pending_echo_, kEffectColumn);
  // Cleared once used, so that the action's next effect finds no echo and starts after a blank
  // column.
  pending_echo_.clear();
  out_ << line << text << '\n';
}

// Each indent step is two spaces. The text is made printable here, so callers can pass names as
// they are.
void TextOutput::Line(std::string_view text, int indent) {
  FlushEcho();
  out_ << std::string(2 * indent, ' ') << Printable(text) << '\n';
}

// Timelines carry colour sequences of their own; their names are made
// printable where the rows are drawn.
void TextOutput::TimelineLine(std::string_view text) {
  // Skips Printable, unlike Line, because it would change the colour sequences the row carries.
  FlushEcho();
  out_ << kTimelineIndent << text << '\n';
}

// An echo still waiting here belongs to an earlier action that printed nothing since; it is
// written out before the new one takes its place.
void TextOutput::Action(int, std::string_view text) {
  FlushEcho();
  if (echo_actions_) pending_echo_ = "> " + Printable(text);
}

// Frames are drawn in the timeline, not marked among the effects.
void TextOutput::FrameStarted(int32_t, std::string_view) {}

void TextOutput::FrameEnded() {}

void TextOutput::Effect(const hostsim::Effect& effect, EffectOrigin origin) {
  effect_lines_.Add(effect, origin);
}

// Takes the gathered lines for this document; until this call an effect passed to Effect has not
// been printed.
void TextOutput::EffectsShown(std::string_view document) {
  for (const std::string& line : effect_lines_.Take(document)) EffectLine(line);
}

void TextOutput::Answer(std::string_view what, int32_t answer) {
  EffectLine(std::string(what) + " answered " + IntegerText(answer));
}

void TextOutput::State(const TagStateView& state) {
  if (state.object.empty()) {
    Line(state.tag + " on no object");
  } else {
    Line(state.tag + " on " + ModesText({state.object, state.editor, state.render}));
  }
  for (const ObjectModes& listed : state.listed_objects) Line("listed " + ModesText(listed), 2);
  // An absent list and an empty one both print nothing here; the test guards the dereference.
  if (state.opposite_objects) {
    for (const ObjectModes& opposite : *state.opposite_objects) Line("opposite " + ModesText(opposite), 2);
  }
  // The widest symbol is found in a pass of its own, because the first line printed already needs
  // it to align the values.
  size_t width = 0;
  for (const PanelParameter& p : state.parameters) width = std::max(width, p.symbol.size());
  for (const PanelParameter& p : state.parameters)
    Line(IntegerText(p.id) + " " + Padded(p.symbol, width) + " " + ValueText(p), 2);
  // The reason stands in place of the frames, so an unread list does not look like an empty one.
  if (state.frames_unread) {
    Line("frames not shown: " + *state.frames_unread, 2);
    return;
  }
  // A list as long as a pattern makes it wraps, each line within the width.
  const std::string_view first = "frames ";
  // Line puts two indent steps, four spaces, before this text: of 100 columns, 96 are left.
  const size_t frames_width = columns_ - 4;
  std::string line(first);
  for (size_t index = 0; index < state.frames.size(); ++index) {
    std::string item = FrameText(state.frames[index]) + (index + 1 < state.frames.size() ? "," : "");
    // The first test keeps an item that is too long by itself from wrapping forever onto empty
    // lines: a line takes at least one item, whatever its length.
    if (line.size() > first.size() && line.size() + 1 + item.size() > frames_width) {
      Line(line, 2);
      // Continuation lines start with as many spaces as "frames " is long, so their items line up
      // under the first one.
      line = std::string(first.size(), ' ');
    }
    line += (line.size() > first.size() ? " " : "") + item;
  }
  if (!state.frames.empty()) Line(line, 2);
}

void TextOutput::Frames(const FrameListView& view) {
  if (view.frames.empty()) {
    Line(view.tag + " lists no frame");
    return;
  }
  Line(view.tag + " lists " + Plural(view.frames.size(), "frame") + ", each with the mode it switches to");
  for (const ListedFrame& frame : view.frames) Line(FrameText(frame), 2);
}

void TextOutput::Panel(std::string_view tag, const hostsim::Panel& panel) {
  if (!panel.built) {
    Line("no panel for " + std::string(tag) + ": the host could not build one");
    return;
  }
  Line("panel of " + std::string(tag) + ": hook answered " + IntegerText(panel.hook_answer) + ", flags " +
       IntegerText(panel.flags));
  // Measures the columns over all parameters before any row is printed, so that rows of different
  // groups align with each other.
  size_t symbol_width = 0, label_width = 0, kind_width = 0;
  for (const PanelParameter& p : panel.parameters) {
    symbol_width = std::max(symbol_width, p.symbol.size());
    label_width = std::max(label_width, hostsim::DatumText(p.label).size());
    kind_width = std::max(kind_width, std::string(ParameterKindName(p.kind)).size());
  }
  // A heading is printed when the group changes from one row to the next. A group that comes up
  // again after another one therefore gets its heading again.
  int32_t group = -1;
  for (const PanelParameter& p : panel.parameters) {
    if (p.group_id != group) {
      group = p.group_id;
      if (!p.group_label.empty()) Line(p.group_label, 2);
    }
    std::string line = IntegerText(p.id) + " " + Padded(p.symbol, symbol_width) + " " +
                       Padded(hostsim::DatumText(p.label), label_width) + " " +
                       Padded(ParameterKindName(p.kind), kind_width) + " " + ValueText(p);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    Line(line, 3);
    if (p.kind != ParameterKind::kCycle) continue;
    if (!p.has_entries_container) {
      Line("(no entries container)", 4);
      continue;
    }
    // Null when the value is not an integer; then no entry gets the "*" of the selected one.
    const int32_t* selected = std::get_if<int32_t>(&p.value);
    for (const hostsim::CycleEntry& entry : p.entries) {
      const bool is_selected = selected != nullptr && *selected == entry.key;
      Line(std::string(is_selected ? "* " : "  ") + IntegerText(entry.key) + " " +
               hostsim::DatumText(entry.label),
           4);
    }
  }
}

void TextOutput::Timeline(const kestrove_cli::Timeline& timeline) {
  if (timeline.rows.empty()) {
    Line("no object to draw");
    return;
  }
  TimelineText(timeline, glyphs_, columns_ - kTimelineIndent.size(),
               [this](const std::string& line) { TimelineLine(line); });
}

void TextOutput::Tracks(const TracksView& view) {
  if (view.tracks.empty()) {
    Line(view.object + ": no track");
    return;
  }
  for (const hostsim::TrackView& track : view.tracks) {
    std::string line = view.object + " " + IntegerText(track.parameter_id) + ": ";
    // A track without a curve and a curve without keys are told apart, as both would otherwise end
    // in a bare colon.
    if (!track.has_curve) {
      line += "no curve";
    } else if (track.keys.empty()) {
      line += "no key";
    }
    for (size_t index = 0; index < track.keys.size(); ++index)
      line += (index == 0 ? "" : ", ") + KeyText(track.keys[index], track.parameter_id, view.frame_rate);
    Line(line);
  }
}

void TextOutput::Tags(const TagListView& view) {
  if (view.tags.empty()) {
    Line("no tag in " + view.document);
    return;
  }
  for (const TagEntry& tag : view.tags)
    Line(tag.name + " on " + (tag.object.empty() ? std::string("no object") : tag.object));
}

// Written without indent and without Printable. A line end is added only where the text lacks one,
// so the next output starts on a fresh line.
void TextOutput::Text(std::string_view text) {
  FlushEcho();
  out_ << text;
  if (!text.empty() && text.back() != '\n') out_ << '\n';
}

// Beside the action's line, as its effects are.
void TextOutput::Note(std::string_view text) {
  EffectLine(text);
}

// Standard error says what went wrong; the echo shows the line it went wrong on.
void TextOutput::Error(int, std::string_view, std::string_view) {
  // The message is left out here, but the waiting echo must be flushed or the failing action would
  // not appear.
  FlushEcho();
}

// Standard output ends with an end line too, so that a reader of it alone
// sees that the run did not finish; no end report follows, as nothing was shut down.
void TextOutput::Stopped(int line) {
  FlushEcho();
  out_ << "end of run: stopped at line " << line << ", which failed (standard error says why)\n";
}

void TextOutput::Report(const EndReport& report) {
  FlushEcho();
  if (report.Clean()) {
    out_ << "end of run: clean (no host block or host object left, no breach)\n";
    return;
  }
  out_ << "end of run: " << Plural(report.live_blocks.size(), "host block") << " left, "
       << Plural(report.plugin_objects.Total(), "host object") << " left, "
       << Plural(report.breaches, "breach", "breaches") << '\n';
  for (const hostsim::LiveBlock& block : report.live_blocks)
    Line("block from " + block.file + ":" + IntegerText(block.line) + ", " + Plural(block.size, "byte"));
  const hostsim::PluginObjectCounts& left = report.plugin_objects;
  // Pairs each count with its noun, so that the loop below can name the kinds that have something
  // left and pass over those at zero.
  const std::pair<size_t, const char*> objects[] = {
      {left.strings, "string"},         {left.filenames, "filename"}, {left.values, "value"},
      {left.param_ids, "parameter id"}, {left.bitmaps, "bitmap"},     {left.resources, "resource"}};
  for (const auto& [count, noun] : objects) {
    if (count > 0) Line(Plural(count, noun) + " the plug-in made and did not destroy");
  }
}

}  // namespace kestrove_cli

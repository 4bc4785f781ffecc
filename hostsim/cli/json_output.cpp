/*
 * Writes what a script run does as JSON, one object per line, so that a reader can parse the
 * output line by line. Small helpers turn host values into json objects, and Line turns such an
 * object into text. Effects come through one visitor; they are written at once, or held as
 * finished lines while a frame is open and written when it ends. Other records are not held, so
 * one written while a frame is open comes out before that frame's effects.
 */
#include "hostsim/cli/json_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "hostsim/cli/effect_words.h"
#include "hostsim/cli/key_times.h"
#include "hostsim/cli/printable_text.h"

namespace kestrove_cli {

namespace {

using nlohmann::json;

// Names and script text are bytes as written: any that are not UTF-8 are
// shown as U+FFFD, as in the SVG, instead of stopping the program. Hidden
// controls are written as JSON escapes, so that a terminal showing the line
// shows them as text; the dump is UTF-8 by then, and they are two- and
// three-byte sequences of the leads 0xc2 and 0xe2.
std::string Line(const json& value) {
  // An indent of -1 keeps the record on one line, and the false leaves characters beyond ASCII as
  // UTF-8 for the loop below. The replace handler matters because the default one throws on bytes
  // that are not UTF-8.
  const std::string dumped = value.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string line;
  for (size_t at = 0; at < dumped.size(); ++at) {
    const auto lead = static_cast<unsigned char>(dumped[at]);
    const size_t length = lead == 0xc2 ? 2 : lead == 0xe2 ? 3 : 0;
    if (length == 0 || at + length > dumped.size()) {
      line += dumped[at];
      continue;
    }
    // The mask strips the length bits of the lead byte, then each following byte adds its low six
    // bits: e2 80 ae gives 0x2, 0x80, then 0x202e.
    char32_t code = lead & (length == 2 ? 0x1f : 0x0f);
    for (size_t index = 1; index < length; ++index)
      code = (code << 6) | (static_cast<unsigned char>(dumped[at + index]) & 0x3f);
    // Only the lead is copied here. The bytes after it lie between 0x80 and 0xbf, so they match
    // neither lead and are copied by the next rounds.
    if (!IsHiddenControl(code)) {
      line += dumped[at];
      continue;
    }
    // Room for the backslash, the u, four digits and the closing null. Four digits are enough,
    // since the lead 0xe2 reaches no code above 0x2fff. The escape is valid where it stands,
    // because characters beyond ASCII occur in a dump only inside strings.
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    line += escape;
    // The loop's own step passes the last byte of the sequence.
    at += length - 1;
  }
  return line;
}

// Keeps the fraction as two numbers instead of dividing, so no precision is lost. A json object
// sorts its keys, so 2/5 reads {"denominator":5,"numerator":2}; in the records below, too, the
// order written in the code is not the order in the output.
json TimeJson(const HostTime& time) {
  return {{"numerator", time.numerator}, {"denominator", time.denominator}};
}

// Gives the value the JSON type of what it holds, so a reader tells a time, an object of two
// numbers, from a plain number. An empty datum becomes null, and so does a double that is not
// finite once it is dumped.
json DatumJson(const hostsim::Datum& datum) {
  struct Visitor {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(int32_t value) const { return value; }
    json operator()(double value) const { return value; }
    json operator()(const HostTime& value) const { return TimeJson(value); }
    json operator()(const std::string& value) const { return value; }
  };
  return std::visit(Visitor{}, datum);
}

// A node's document, when it is in one.
void AddDocument(json& record, const std::string& document) {
  if (!document.empty()) record["document"] = document;
}

// The one JSON form of each kind of effect, "kind" naming the kind.
struct EffectRecord {
  // A braced list whose items are all pairs starting with a string becomes an object, not an
  // array; an item of another shape would turn the whole record into an array.
  json operator()(const hostsim::ConsoleLine& line) const {
    return {{"kind", "console"}, {"text", line.text}};
  }
  json operator()(const hostsim::ParameterWrite& write) const {
    json record = {{"kind", "parameter_write"},
                   {"node", write.node},
                   {"id", write.id},
                   {"value", DatumJson(write.value)},
                   {"route", RouteName(write.route)}};
    AddDocument(record, write.document);
    return record;
  }
  json operator()(const hostsim::DirtyMark& mark) const {
    json record = {{"kind", "dirty"}, {"node", mark.node}, {"flags", mark.flags}};
    AddDocument(record, mark.document);
    return record;
  }
  json operator()(const hostsim::Critical& critical) const {
    return {{"kind", "critical"}, {"text", critical.text}, {"file", critical.file}, {"line", critical.line}};
  }
  json operator()(const hostsim::HostMessage& message) const {
    return {{"kind", "host_message"}, {"text", message.text}};
  }
  json operator()(const hostsim::TrackChange& change) const {
    json record = {{"kind", "track"},
                   {"node", change.object},
                   {"id", change.id},
                   {"action", TrackActionName(change.action)}};
    AddDocument(record, change.document);
    return record;
  }
  json operator()(const hostsim::KeyChange& change) const {
    json record = {{"kind", "key"},
                   {"node", change.object},
                   {"id", change.id},
                   {"action", KeyActionName(change.action)},
                   {"time", TimeJson(change.time)},
                   {"value", DatumJson(change.value)}};
    AddDocument(record, change.document);
    return record;
  }
  json operator()(const hostsim::Registration& registration) const {
    return {{"kind", "registration"},
            {"id", registration.id},
            {"name", registration.name},
            {"accepted", registration.accepted},
            {"reason", registration.reason}};
  }
  json operator()(const hostsim::AllocationFailure& failure) const {
    return {{"kind", "allocation_failure"},
            {"size", failure.size},
            {"file", failure.file},
            {"line", failure.line}};
  }
  json operator()(const hostsim::FaultInjected& fault) const {
    return {{"kind", "fault"}, {"point", hostsim::FaultPointName(fault.point)}, {"call", fault.call}};
  }
  json operator()(const hostsim::ResourceFreed& freed) const {
    return {{"kind", "resource_freed"}, {"value", freed.value}};
  }
  json operator()(const hostsim::Breach& breach) const { return {{"kind", "breach"}, {"text", breach.text}}; }
};

// Shared by the tag state and the panel lines. The parameter's kind goes under "type", which
// leaves "kind" free for the panel line to name the record.
json ParameterJson(const hostsim::PanelParameter& panel_parameter) {
  json parameter = {{"id", panel_parameter.id},
                    {"symbol", panel_parameter.symbol},
                    {"label", panel_parameter.label},
                    {"type", hostsim::ParameterKindName(panel_parameter.kind)}};
  // An include list has "objects" in place of "value", and a button has neither, so a reader must
  // not count on "value" being there.
  if (panel_parameter.kind == hostsim::ParameterKind::kIncludeList) {
    parameter["objects"] = panel_parameter.included_objects;
  } else if (panel_parameter.kind != hostsim::ParameterKind::kButton) {
    parameter["value"] = DatumJson(panel_parameter.value);
  }
  // A cycle without a container gets no "entries" key, while one whose container is empty gets an
  // empty array; the two stay distinct.
  if (panel_parameter.kind == hostsim::ParameterKind::kCycle && panel_parameter.has_entries_container) {
    json entries = json::array();
    for (const hostsim::CycleEntry& entry : panel_parameter.entries)
      entries.push_back({{"key", entry.key}, {"label", entry.label}});
    parameter["entries"] = std::move(entries);
  }
  return parameter;
}

json ObjectModesJson(const std::vector<ObjectModes>& objects) {
  // Starting from an array makes an empty list print as [], where a default json value would print
  // as null.
  json array = json::array();
  for (const ObjectModes& modes : objects)
    array.push_back({{"object", modes.object}, {"editor", modes.editor}, {"render", modes.render}});
  return array;
}

json FramesJson(const std::vector<ListedFrame>& frames) {
  json list = json::array();
  for (const ListedFrame& frame : frames)
    list.push_back({{"position", frame.position}, {"frame", frame.frame}, {"mode", frame.on ? "on" : "off"}});
  return list;
}

}  // namespace

// The record alone, for callers without an output object. It knows no origin, so it never carries
// the "init_on_open" mark that Effect adds.
std::string EffectJson(const hostsim::Effect& effect) {
  return Line(std::visit(EffectRecord{}, effect));
}

void JsonOutput::Action(int line, std::string_view text) {
  out_ << Line(json{{"kind", "action"}, {"line", line}, {"text", text}}) << '\n';
}

// Ends a frame still open first, so that its effects are written under its own header and not lost
// when frame_ is replaced.
void JsonOutput::FrameStarted(int32_t frame, std::string_view document) {
  EndFrame();
  frame_ = OpenFrame{frame, std::string(document), {}};
}

void JsonOutput::FrameEnded() {
  EndFrame();
}

// The header carries the number of effects, which is known only now; this is why they were held
// back. The frame line comes first, then its effects in the order they were added. Without an open
// frame nothing is written, so calling this twice does no harm.
void JsonOutput::EndFrame() {
  if (!frame_) return;
  // Takes the frame out before writing, so that frame_ is empty again and later effects go
  // straight to the output.
  OpenFrame frame = std::move(*frame_);
  frame_.reset();
  out_ << Line(json{{"kind", "frame"},
                    {"frame", frame.frame},
                    {"document", frame.document},
                    {"effects", frame.effects.size()}})
       << '\n';
  for (const std::string& effect : frame.effects) out_ << effect << '\n';
}

void JsonOutput::Effect(const hostsim::Effect& effect, EffectOrigin origin) {
  // Kept as an object instead of calling EffectJson, because a key may still be added before it
  // becomes text.
  json fields = std::visit(EffectRecord{}, effect);
  const auto* write = std::get_if<hostsim::ParameterWrite>(&effect);
  // While a file is opened, a container write is a new tag's init hook,
  // whose value the file's then replaces.
  if (origin == EffectOrigin::kOpen && write != nullptr && write->route == hostsim::WriteRoute::kContainer)
    fields["init_on_open"] = true;
  std::string record = Line(fields);
  if (frame_) {
    // Held as finished text: the effect itself need not outlive this call.
    frame_->effects.push_back(std::move(record));
  } else {
    out_ << record << '\n';
  }
}

// A frame a failure cut short ends with what it did.
void JsonOutput::EffectsShown(std::string_view) {
  EndFrame();
}

void JsonOutput::Answer(std::string_view what, int32_t answer) {
  out_ << Line(json{{"kind", "answer"}, {"of", what}, {"value", answer}}) << '\n';
}

// Keys that do not apply are left out: "object", "editor" and "render" when the object's name is
// empty, "opposite" when there is no such list.
void JsonOutput::State(const TagStateView& state) {
  json parameters = json::array();
  for (const hostsim::PanelParameter& p : state.parameters) parameters.push_back(ParameterJson(p));
  json line = {{"kind", "tag_state"}, {"tag", state.tag}, {"parameters", std::move(parameters)}};
  if (!state.object.empty()) {
    line["object"] = state.object;
    line["editor"] = state.editor;
    line["render"] = state.render;
  }
  line["listed"] = ObjectModesJson(state.listed_objects);
  if (state.opposite_objects) line["opposite"] = ObjectModesJson(*state.opposite_objects);
  // null says the frames could not be read, [] that they were read and there are none.
  line["frames"] = state.frames_unread ? json(nullptr) : FramesJson(state.frames);
  out_ << Line(line) << '\n';
}

void JsonOutput::Frames(const FrameListView& view) {
  out_ << Line(json{{"kind", "frame_list"}, {"tag", view.tag}, {"frames", FramesJson(view.frames)}}) << '\n';
}

// One line for the panel, then one per parameter in panel order, each a record of its own. A panel
// without parameters still gets its first line, where "built" and "answer" tell how the build
// went.
void JsonOutput::Panel(std::string_view tag, const hostsim::Panel& panel) {
  out_ << Line(json{{"kind", "panel"},
                    {"tag", tag},
                    {"built", panel.built},
                    {"answer", panel.hook_answer},
                    {"flags", panel.flags}})
       << '\n';
  for (const hostsim::PanelParameter& p : panel.parameters) {
    json line = ParameterJson(p);
    line["kind"] = "panel_parameter";
    line["group"] = p.group_label;
    out_ << Line(line) << '\n';
  }
}

// Spreads the runs out to one mode per column: a run over columns 0 to 3 in mode 0 and one over 3
// to 5 in mode 1 give [0,0,0,1,1], as end is not part of a run. The slice starts are repeated on
// each row's line, so that a line can be read alone, and are left out when there are none.
void JsonOutput::Timeline(const kestrove_cli::Timeline& timeline) {
  for (const TimelineRow& row : timeline.rows) {
    json modes = json::array();
    ForEachRunIn(row, timeline.frame_count, 0, timeline.frame_count,
                 [&](int32_t begin, int32_t end, int32_t mode) {
                   for (int32_t column = begin; column < end; ++column) modes.push_back(mode);
                 });
    json record = {{"kind", "timeline_row"},
                   {"object", row.object},
                   {"id", row.parameter_id},
                   {"first_frame", timeline.first_frame},
                   {"modes", std::move(modes)}};
    if (!timeline.slice_starts.empty()) record["slice_starts"] = timeline.slice_starts;
    out_ << Line(record) << '\n';
  }
}

// One line per track, so an object without tracks writes nothing, while a track without keys
// writes an empty array.
void JsonOutput::Tracks(const TracksView& view) {
  for (const hostsim::TrackView& track : view.tracks) {
    json keys = json::array();
    for (const hostsim::KeyView& key : track.keys) {
      // The exact time is written either way; "frame" is null when the time has no whole frame at
      // this rate.
      const std::optional<int64_t> frame = WholeFrameOf(key.time, view.frame_rate);
      keys.push_back({{"time", TimeJson(key.time)},
                      {"frame", frame ? json(*frame) : json(nullptr)},
                      {"value", key.has_value ? json(key.value) : json(nullptr)}});
    }
    out_ << Line(json{{"kind", "object_track"},
                      {"object", view.object},
                      {"id", track.parameter_id},
                      {"has_curve", track.has_curve},
                      {"keys", std::move(keys)}})
         << '\n';
  }
}

// The whole list is one line, written even when there are no tags. A tag whose object name is
// empty gets null, not an empty string.
void JsonOutput::Tags(const TagListView& view) {
  json tags = json::array();
  for (const TagEntry& tag : view.tags)
    tags.push_back({{"name", tag.name}, {"object", tag.object.empty() ? json(nullptr) : json(tag.object)}});
  out_ << Line(json{{"kind", "tag_list"}, {"document", view.document}, {"tags", std::move(tags)}}) << '\n';
}

void JsonOutput::Text(std::string_view text) {
  out_ << Line(json{{"kind", "help"}, {"text", text}}) << '\n';
}

void JsonOutput::Note(std::string_view text) {
  out_ << Line(json{{"kind", "note"}, {"text", text}}) << '\n';
}

void JsonOutput::Error(int line, std::string_view action, std::string_view message) {
  out_ << Line(json{{"kind", "error"}, {"line", line}, {"action", action}, {"message", message}}) << '\n';
}

// Shares the kind "end" with Report, so a reader looks for one kind either way: here
// "stopped_at_line" holds a number, there it is null. The counts and "clean" are missing from this
// form.
void JsonOutput::Stopped(int line) {
  out_ << Line(json{{"kind", "end"}, {"exit_status", 1}, {"stopped_at_line", line}}) << '\n';
}

// The exit status and "clean" both come from report.Clean(), so they cannot disagree. The blocks,
// counts and breaches are written in either case, empty or zero where nothing was left.
void JsonOutput::Report(const EndReport& report) {
  json blocks = json::array();
  for (const hostsim::LiveBlock& block : report.live_blocks)
    blocks.push_back({{"file", block.file}, {"line", block.line}, {"size", block.size}});
  const hostsim::PluginObjectCounts& left = report.plugin_objects;
  out_ << Line(json{{"kind", "end"},
                    {"exit_status", report.Clean() ? 0 : 1},
                    {"stopped_at_line", nullptr},
                    {"clean", report.Clean()},
                    {"live_blocks", std::move(blocks)},
                    {"host_objects",
                     {{"strings", left.strings},
                      {"filenames", left.filenames},
                      {"values", left.values},
                      {"param_ids", left.param_ids},
                      {"bitmaps", left.bitmaps},
                      {"resources", left.resources}}},
                    {"breaches", report.breaches}})
       << '\n';
}

}  // namespace kestrove_cli

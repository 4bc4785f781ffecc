// Where a script run shows what happened: the action, the effects the host
// saw during it, and whatever the action shows (state, panel, timeline,
// tracks), then the report of what was left at the end. One form for people,
// one for machines (JSON lines).
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_OUTPUT_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_OUTPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/cli/timeline.h"
#include "hostsim/host_observation.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

// An object's editor (901) and render (902) modes as the host holds them.
struct ObjectModes {
  std::string object;
  int32_t editor = HOST_SHOW_DEFAULT;
  int32_t render = HOST_SHOW_DEFAULT;
};

// A frame of the tag's list as its drop-down shows it: its position there,
// and whether it switches the object on or off.
struct ListedFrame {
  int32_t position = 0;
  int32_t frame = 0;
  bool on = true;
};

struct FrameListView {
  std::string tag;
  std::vector<ListedFrame> frames;
};

struct TagStateView {
  std::string tag;
  std::string object;  // empty when the tag sits on no object
  // Valued parameters of the description as the tag's container holds them.
  std::vector<hostsim::PanelParameter> parameters;
  int32_t editor = HOST_SHOW_DEFAULT;
  int32_t render = HOST_SHOW_DEFAULT;
  // The listed objects: those that still exist of the tag's include lists other
  // than Opposite objects, in list order.
  std::vector<ObjectModes> listed_objects;
  // Those of its Opposite objects list that still exist, in list order; none when
  // the tag holds no such list.
  std::optional<std::vector<ObjectModes>> opposite_objects;
  // The listed frames; none when the drop-down could not be read, and why.
  std::vector<ListedFrame> frames;
  std::optional<std::string> frames_unread;
};

struct TagEntry {
  std::string name;
  std::string object;
};

struct TagListView {
  std::string document;
  std::vector<TagEntry> tags;  // in object order, each object's tags in order
};

struct TracksView {
  std::string object;
  int32_t frame_rate = 0;  // of the object's document, to give keys their frame
  std::vector<hostsim::TrackView> tracks;
};

struct EndReport {
  std::vector<hostsim::LiveBlock> live_blocks;
  hostsim::PluginObjectCounts plugin_objects;
  size_t breaches = 0;
  bool Clean() const { return live_blocks.empty() && plugin_objects.Total() == 0 && breaches == 0; }
};

// What the host was doing when it recorded an effect.
enum class EffectOrigin {
  kAction,    // the line's own work
  kPlayback,  // a play or render, whose timeline draws the parameter writes
  // an open: the tags' init hooks write their defaults, which the file's
  // values then replace
  kOpen,
};

class ScriptOutput {
 public:
  virtual ~ScriptOutput() = default;
  virtual void Action(int line, std::string_view text) = 0;
  // ---- the host's effects, handed on as it records them ----
  // A play or render evaluates frame of document (the one evaluated: a
  // render's is its copy); the effects until FrameEnded happen in it.
  virtual void FrameStarted(int32_t frame, std::string_view document) = 0;
  virtual void FrameEnded() = 0;
  virtual void Effect(const hostsim::Effect& effect, EffectOrigin origin) = 0;
  // The effects so far are shown, before whatever the action shows next.
  // document is the one the script works in: the text form names the
  // document of an effect only when it is another.
  virtual void EffectsShown(std::string_view document) = 0;
  // The answer of the plug-in's entry point or hook.
  virtual void Answer(std::string_view what, int32_t answer) = 0;
  virtual void State(const TagStateView& state) = 0;
  virtual void Panel(std::string_view tag, const hostsim::Panel& panel) = 0;
  virtual void Timeline(const kestrove_cli::Timeline& timeline) = 0;
  virtual void Tracks(const TracksView& tracks) = 0;
  virtual void Tags(const TagListView& tags) = 0;
  virtual void Frames(const FrameListView& frames) = 0;
  // Free text an action shows (help).
  virtual void Text(std::string_view text) = 0;
  // What an action that ran wants the user to know of what it did.
  virtual void Note(std::string_view text) = 0;
  // A bad line; message says what was expected ("expected ...").
  virtual void Error(int line, std::string_view action, std::string_view message) = 0;
  virtual void Report(const EndReport& report) = 0;
  // The run stopped at a bad line: no end report follows.
  virtual void Stopped(int line) = 0;
};

}  // namespace kestrove_cli

#endif

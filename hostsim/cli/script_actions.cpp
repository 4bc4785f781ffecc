#include "hostsim/cli/script_actions.h"

#include <limits>

#include "hostsim/cli/action_handlers.h"

namespace kestrove_cli {

namespace {

constexpr ScriptAction kActions[] = {
    // ---- the plug-in ----
    {"load", "[PATH]", "load",
     "Opens the plug-in library (by default the Kestrove.so of this build) and calls its load action; "
     "refused while one is loaded.",
     LoadPlugin},
    {"message", "ID", "message 1", "Sends plug-in message ID (1: load the resources).", SendPluginMessage},
    {"start", "", "start",
     "Calls the start action: the plug-in registers its tag. An answer of 0 that no host option or fault "
     "asked for stops the run.",
     StartPlugin},
    {"launch", "[PATH]", "launch",
     "Brings the plug-in up as the host does: load, then (when the load answers 1) message 1 and start, "
     "each shown as on its own line.",
     LaunchPlugin},
    {"end", "", "end", "Calls the end action.", EndPlugin},
    {"shutdown", "", "shutdown",
     "Quits as the host does: deletes every document, ends the loads, unloads the library. A run has one "
     "host session: only help and quit follow.",
     ShutdownHost},
    // ---- host options: before 'load' ----
    {"withhold", "LIBRARY", "withhold include-lists",
     "Answers no table for LIBRARY: descriptions (1000467) or include-lists (1009290).", WithholdLibrary},
    {"refuse-registrations", "", "refuse-registrations", "Answers every plug-in registration with 0.",
     RefuseRegistrations},
    {"interface-version", "N", "interface-version 16000", "Hands the plug-in interface version N at load.",
     SetInterfaceVersion},
    {"no-library-path", "", "no-library-path", "Passes no library path at load.", PassNoLibraryPath},
    {"startup-folder", "PATH", "startup-folder /tmp/host", "Answers PATH as the host's start-up folder.",
     SetStartupFolder},
    {"writable-globals", "", "writable-globals",
     "Leaves the plug-in's global data writable between calls of its entry point, for debugging a hook "
     "that writes it; by default such a write stops the host.",
     LeaveGlobalsWritable},
    {"fault", "POINT NTH|off [and-later]", "fault track_allocate 1",
     "Fails the NTH call of fault point POINT from now (and every later one); 'off' disarms it.", ArmFault},
    // ---- the scene ----
    {"document", "NAME", "document Scene",
     "Creates document NAME, or returns to it; later actions work in it.", UseDocument},
    {"object", "NAME", "object Cube", "Creates object NAME in the document.", CreateObject},
    {"tag", "NAME OBJECT", "tag blink Cube",
     "Puts a new tag named NAME on OBJECT; the name is the document's, saved and copied with it.", CreateTag},
    {"tags", "", "tags", "Lists the document's tags with their objects.", ListTags},
    {"delete-object", "OBJECT", "delete-object Lamp", "Deletes OBJECT with its tags and tracks.",
     DeleteObject},
    {"delete-tag", "TAG", "delete-tag blink", "Deletes the tag.", DeleteTag},
    {"include-set", "TAG [OBJECT...]", "include-set blink Lamp Fan",
     "Makes the tag's include list hold exactly OBJECTs (none: an empty list).", SetIncludeList},
    {"include-add", "TAG OBJECT", "include-add blink Lamp", "Appends OBJECT to the tag's include list.",
     AddToIncludeList},
    {"include-remove", "TAG OBJECT", "include-remove blink Lamp",
     "Takes OBJECT out of the tag's include list.", RemoveFromIncludeList},
    {"include-drop", "TAG", "include-drop blink", "Takes the include list out of the tag: it then has none.",
     DropIncludeList},
    // ---- time and playback ----
    {"time", "FRACTION", "time 7/2",
     "Sets the document's time in seconds, as a fraction kept as written (its denominator at least 1).",
     SetTime},
    {"frame", "N", "frame 10", "Sets the document's time to frame N at its frame rate.", SetFrame},
    {"rate", "FPS", "rate 25", "Sets the document's frame rate, a whole number from 1 to 1000.",
     SetFrameRate},
    {"evaluate", "", "evaluate", "Evaluates the document once: tracks, then tags.", EvaluateOnce},
    {"play", "FIRST LAST", "play 0 40",
     "Evaluates frames FIRST to LAST (at most 1000000 frames) in turn and draws each object's editor and "
     "render modes.",
     PlayAndDrawTimeline},
    {"tracks", "OBJECT", "tracks Cube",
     "Lists OBJECT's tracks and their keys: each key's time as a reduced fraction and its frame.",
     ShowTracks},
    // ---- the tag ----
    {"set", "TAG PARAMETER VALUE", "set blink KESTROVE_FRAME 10",
     "Writes VALUE into the tag's PARAMETER (a symbol of the description, its panel label in any case, "
     "in double quotes when it holds a blank, or a number); an integer parameter takes only values within "
     "its description's MIN and MAX.",
     SetParameter},
    {"state", "TAG", "state blink",
     "Shows the tag's parameters as the host holds them, and the modes of its object and followers.",
     ShowState},
    {"press", "TAG BUTTON", "press blink KESTROVE_ADD_FRAME",
     "Presses BUTTON, a button of the description (a symbol, its panel label in any case, in double "
     "quotes when it holds a blank, or a number).",
     PressButton},
    {"bake", "TAG", "bake blink", "Presses KESTROVE_CONVERT: the switching becomes keyframes.", Bake},
    {"frames", "TAG", "frames blink",
     "Lists the tag's frames in order, each with the mode it switches to, as its drop-down shows them.",
     ListFrames},
    {"remove-frame", "TAG FRAME", "remove-frame blink 10",
     "Picks FRAME's entry in the drop-down of frames, as a user does, and presses Remove frame.",
     RemoveListedFrame},
    {"panel", "TAG [PARAMETER]", "panel blink",
     "Builds the tag's attribute panel (or only PARAMETER's part) and shows every parameter.", ShowPanel},
    // ---- copies, document files and renders ----
    {"duplicate", "OBJECT NAME", "duplicate Cube Cube.1",
     "Copies OBJECT with its tracks and tags as NAME; each tag copy gets the plug-in's copy_to and is "
     "named TAG.1 after its tag (or .2, ...: the first number free).",
     DuplicateObject},
    {"save", "PATH", "save scene.ksdf",
     "Saves the document, every tag's private data with it, to PATH; a save that cannot write stops the run.",
     SaveDocument},
    {"open", "PATH NAME", "open scene.ksdf Loaded",
     "Loads the document file PATH as document NAME and works in it; its tags keep the names they were "
     "saved with. A file that is missing, unreadable or damaged loads nothing and stops the run.",
     OpenDocument},
    {"render", "FIRST LAST [CHUNK]", "render 0 100 7",
     "Renders frames FIRST to LAST (at most 1000000 frames) on a copy of the document and draws each "
     "object's render mode. "
     "With CHUNK, renders as a farm does: slices of CHUNK frames, each on a fresh copy of its own, "
     "the last slice first; the timeline shows the frames in frame order.",
     RenderFrames},
    // ---- the session ----
    {"help", "[ACTION]", "help play", "Lists the actions, or explains ACTION.", ShowHelp, true},
    {"quit", "", "quit", "Stops reading actions; the end report follows.", Quit, true},
};

struct ArgumentCounts {
  size_t least = 0;
  size_t most = 0;
};

ArgumentCounts CountsOf(std::string_view syntax) {
  ArgumentCounts counts;
  size_t at = 0;
  while (at < syntax.size()) {
    size_t end = syntax.find(' ', at);
    if (end == std::string_view::npos) end = syntax.size();
    const std::string_view word = syntax.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const bool repeated = word.find("...") != std::string_view::npos;
    if (word.front() != '[') ++counts.least;
    counts.most = repeated ? std::numeric_limits<size_t>::max() : counts.most + 1;
  }
  return counts;
}

// The syntax word of argument index, without its brackets.
std::string ArgumentName(std::string_view syntax, size_t index) {
  size_t at = 0;
  for (size_t word = 0; at < syntax.size(); ++word) {
    size_t end = syntax.find(' ', at);
    if (end == std::string_view::npos) end = syntax.size();
    if (word == index) {
      std::string name(syntax.substr(at, end - at));
      std::erase_if(name, [](char c) { return c == '[' || c == ']'; });
      return name;
    }
    at = end + 1;
  }
  return "an argument";
}

}  // namespace

std::span<const ScriptAction> ScriptActions() {
  return kActions;
}

std::vector<std::string> ScriptActionNames() {
  std::vector<std::string> names;
  for (const ScriptAction& action : kActions) names.emplace_back(action.name);
  return names;
}

const ScriptAction* FindScriptAction(std::string_view name) {
  for (const ScriptAction& action : kActions) {
    if (action.name == name) return &action;
  }
  return nullptr;
}

ActionError CheckArgumentCount(const ScriptAction& action, const ActionArguments& arguments) {
  const ArgumentCounts counts = CountsOf(action.syntax);
  if (arguments.size() < counts.least)
    return std::string(action.syntax) + ", but " + ArgumentName(action.syntax, arguments.size()) +
           " is missing";
  if (arguments.size() > counts.most) {
    if (counts.most == 0) return "no argument, got '" + arguments.front() + "'";
    return std::string(action.syntax) + ", got one too many: '" + arguments[counts.most] + "'";
  }
  return std::nullopt;
}

}  // namespace kestrove_cli

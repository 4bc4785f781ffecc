/*
 * Holds the table of actions a script can call and reads the words of a script line against an
 * action's entry. An entry's syntax string serves twice, as the usage text in errors and as the
 * grammar: SyntaxOf splits it into options and words, CountsOf turns the words into bounds, and
 * ReadArguments fills the arguments within them. The table is constant and nothing else is kept
 * between calls, so lookups may come in any order. Only options and counts are checked here; what
 * a word means is left to the handlers.
 */
#include "hostsim/cli/script_actions.h"

#include <algorithm>
#include <limits>

#include "hostsim/cli/action_handlers.h"
#include "hostsim/cli/kestrove_tag_view.h"

namespace kestrove_cli {

namespace {

// The syntax strings are parsed, so their form matters: options come first as "[--name VALUE]",
// words are parted by blanks, optional words stand in brackets after the required ones, and a word
// with "..." comes last. Names must differ, since a lookup stops at the first match. Summaries are
// searched too: ParameterSuggestions takes an action to press the button whose symbol or label its
// summary contains as a whole word, so rewording one can change a suggestion.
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
    {"cdhash", "HASH|FILE", "cdhash build/deliverable-macos/Kestrove.dylib.cdhash",
     "Loads a Mach-O library only when its code signature's cdhash is HASH (64 hex digits, or the file the "
     "build records them in); any other library is refused. By default any valid signature loads.",
     RequireCodeDirectoryHash},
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
    {"include-set", "[--list SYMBOL] TAG [OBJECT...]", tag_view::kIncludeSetExample,
     tag_view::kIncludeSetSummary, SetIncludeList},
    {"include-add", "[--list SYMBOL] TAG OBJECT", "include-add blink Lamp", tag_view::kIncludeAddSummary,
     AddToIncludeList},
    {"include-remove", "[--list SYMBOL] TAG OBJECT", "include-remove --list 1032 blink Lamp",
     tag_view::kIncludeRemoveSummary, RemoveFromIncludeList},
    {"include-drop", "[--list SYMBOL] TAG", "include-drop blink", tag_view::kIncludeDropSummary,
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
    {"set", "TAG PARAMETER VALUE", tag_view::kSetExample,
     "Writes VALUE into the tag's PARAMETER (a symbol of the description, its panel label in any case, "
     "in double quotes when it holds a blank, or a number); an integer parameter takes only values within "
     "its description's MIN and MAX. A drop-down takes an entry's label or its number; a number that is no "
     "entry is written, with a line that says how it is read. What holds no value is refused: a button "
     "(use press), an include list (use include-set), a group.",
     SetParameter},
    {"state", "TAG", "state blink", tag_view::kStateSummary, ShowState},
    {"press", "TAG BUTTON", tag_view::kPressExample,
     "Presses BUTTON, a button of the description (a symbol, its panel label in any case, in double "
     "quotes when it holds a blank, or a number).",
     PressButton},
    {"bake", "TAG", "bake blink", tag_view::kBakeSummary, Bake},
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

// A syntax split into its options and its other words.
struct SyntaxOption {
  std::string_view name;   // --list
  std::string_view value;  // SYMBOL
};

// The views point into the text given to SyntaxOf, so a Syntax may be used only as long as that
// text lives; the table's strings live for the whole run.
struct Syntax {
  std::vector<SyntaxOption> options;
  std::vector<std::string_view> words;
};

// Strips at most one bracket from each end, and each on its own, because an option's pair is split
// between two words: "[--list" gives "--list" and "SYMBOL]" gives "SYMBOL".
std::string_view WithoutBrackets(std::string_view word) {
  if (!word.empty() && word.front() == '[') word.remove_prefix(1);
  if (!word.empty() && word.back() == ']') word.remove_suffix(1);
  return word;
}

// Splits at blanks, then takes leading pairs as options and leaves the rest as words. "[--list
// SYMBOL] TAG [OBJECT...]" gives the option --list with value SYMBOL and the words "TAG" and
// "[OBJECT...]", whose brackets stay because CountsOf reads them.
Syntax SyntaxOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    // Blanks in a row add no empty word; CountsOf relies on this when it looks at the front of
    // each word.
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  Syntax syntax;
  size_t index = 0;
  // An option is recognised only together with the word after it, hence the step of two and the
  // check that a second word exists.
  for (; index + 1 < words.size() && words[index].starts_with("[--"); index += 2)
    syntax.options.push_back({WithoutBrackets(words[index]), WithoutBrackets(words[index + 1])});
  syntax.words.assign(words.begin() + static_cast<std::ptrdiff_t>(index), words.end());
  return syntax;
}

struct ArgumentCounts {
  size_t least = 0;
  size_t most = 0;
};

// Derives how many arguments may follow the options. "FIRST LAST [CHUNK]" gives 2 to 3, "TAG
// [OBJECT...]" gives 1 to no limit, and an empty syntax gives 0 to 0.
ArgumentCounts CountsOf(const Syntax& syntax) {
  ArgumentCounts counts;
  for (const std::string_view word : syntax.words) {
    const bool repeated = word.find("...") != std::string_view::npos;
    if (word.front() != '[') ++counts.least;
    // A repeated word lifts the limit to the largest size_t. One more word after it would wrap the
    // sum to 0, which is why "..." has to be last.
    counts.most = repeated ? std::numeric_limits<size_t>::max() : counts.most + 1;
  }
  return counts;
}

// The syntax word of argument index, without its brackets.
std::string ArgumentName(const Syntax& syntax, size_t index) {
  // Keeps an index past the last word from reading outside the vector.
  if (index >= syntax.words.size()) return "an argument";
  return std::string(WithoutBrackets(syntax.words[index]));
}

}  // namespace

std::span<const ScriptAction> ScriptActions() {
  return kActions;
}

// ParameterSuggestions looks these names up again with FindScriptAction and uses the result
// without a null check, so both functions have to walk the same table.
std::vector<std::string> ScriptActionNames() {
  std::vector<std::string> names;
  for (const ScriptAction& action : kActions) names.emplace_back(action.name);
  return names;
}

// The match is exact, case included, and null means there is no such action. The pointer leads
// into the constant table, so it stays valid for the whole run.
const ScriptAction* FindScriptAction(std::string_view name) {
  for (const ScriptAction& action : kActions) {
    if (action.name == name) return &action;
  }
  return nullptr;
}

// An absent option gives nullopt, which is how IncludeListOf tells that the default list is meant.
std::optional<std::string_view> ActionArguments::Option(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

// Takes the words after the action's name. Leading option pairs are consumed first and the rest
// become the positional arguments, whose number is then held against the syntax. On an error
// arguments may already be partly filled, so it is fit for use only when nullopt comes back.
ActionError ReadArguments(const ScriptAction& action, const std::vector<std::string>& words,
                          ActionArguments* arguments) {
  const Syntax syntax = SyntaxOf(action.syntax);
  const std::string usage(action.syntax);
  size_t at = 0;
  for (; at < words.size(); at += 2) {
    const auto option = std::find_if(syntax.options.begin(), syntax.options.end(),
                                     [&](const SyntaxOption& known) { return known.name == words[at]; });
    // The first word that is no known option ends the options for good: in "blink --list 1032",
    // --list and 1032 count as plain arguments.
    if (option == syntax.options.end()) break;
    // Ends the case where an option is the last word. Past this check at + 2 is at most
    // words.size(), so the iterator built from at below stays within the vector.
    if (at + 1 == words.size()) return usage + ", but " + std::string(option->value) + " is missing";
    // emplace leaves an existing entry alone and reports false, which exposes an option given
    // twice.
    if (!arguments->options.emplace(words[at], words[at + 1]).second)
      return usage + ", with " + words[at] + " at most once, got it twice";
  }
  arguments->assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  const ArgumentCounts counts = CountsOf(syntax);
  // With required words first, the number of arguments given is also the index of the first one
  // missing: "tag blink" has 1 of "NAME OBJECT", and word 1 is OBJECT.
  if (arguments->size() < counts.least)
    return usage + ", but " + ArgumentName(syntax, arguments->size()) + " is missing";
  if (arguments->size() > counts.most) {
    // An empty usage text would say nothing, so this case has its own wording. With no options in
    // the syntax, words.front() is the first surplus argument.
    if (counts.most == 0 && syntax.options.empty()) return "no argument, got '" + words.front() + "'";
    // Arguments count from 0, so index counts.most is the first one too many: "play 0 40 50"
    // allows 2, and index 2 is 50.
    return usage + ", got one too many: '" + (*arguments)[counts.most] + "'";
  }
  return std::nullopt;
}

}  // namespace kestrove_cli

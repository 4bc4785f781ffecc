// The tag as the host sees it: the symbols of its description that the CLI
// names, and the grammar of its drop-down of frames. Every other file of the
// CLI speaks of parameters, buttons, drop-downs and include lists; the
// handlers that rely on these words (state, bake, frames, remove-frame) are
// in kestrove_tag_view.cpp.
#ifndef KESTROVE_HOSTSIM_CLI_KESTROVE_TAG_VIEW_H
#define KESTROVE_HOSTSIM_CLI_KESTROVE_TAG_VIEW_H

#include <string_view>

namespace kestrove_cli::tag_view {

// What help says where an action's example or summary names the tag's symbols.
inline constexpr std::string_view kIncludeSetExample = "include-set --list KESTROVE_OPPOSITE blink Lamp Fan";
inline constexpr std::string_view kIncludeSetSummary =
    "Makes the tag's include list hold exactly OBJECTs (none: an empty list). The list is SYMBOL, an "
    "include list of the description (its symbol or id); by default KESTROVE_OBJECTS.";
inline constexpr std::string_view kIncludeAddSummary =
    "Appends OBJECT to the tag's include list SYMBOL (by default KESTROVE_OBJECTS).";
inline constexpr std::string_view kIncludeRemoveSummary =
    "Takes OBJECT out of the tag's include list SYMBOL (by default KESTROVE_OBJECTS).";
inline constexpr std::string_view kIncludeDropSummary =
    "Takes the include list SYMBOL (by default KESTROVE_OBJECTS) out of the tag: it then has none.";
inline constexpr std::string_view kSetExample = "set blink KESTROVE_FRAME 10";
inline constexpr std::string_view kStateSummary =
    "Shows the tag's parameters as the host holds them, and the modes of its object, its listed objects "
    "(KESTROVE_OBJECTS) and its opposite objects (KESTROVE_OPPOSITE).";
inline constexpr std::string_view kPressExample = "press blink KESTROVE_ADD_FRAME";
inline constexpr std::string_view kBakeSummary = "Presses KESTROVE_CONVERT: the switching becomes keyframes.";

// The old symbols scripts written earlier may still name, each read as the
// symbol the tag has now; kept here and nowhere else. The JSON records keep
// no old key, since no reader of them needs one.
struct OldSymbol {
  std::string_view old_name;
  std::string_view current_name;
};

inline constexpr OldSymbol kOldSymbols[] = {
    {"KESTROVE_BAKE_FOLLOWERS", "KESTROVE_BAKE_OBJECTS"},  // "Bake the objects too", id 1028
};

// The current name of an old symbol; any other text as it is.
constexpr std::string_view CurrentSymbol(std::string_view symbol) {
  for (const OldSymbol& old : kOldSymbols) {
    if (old.old_name == symbol) return old.current_name;
  }
  return symbol;
}

}  // namespace kestrove_cli::tag_view

#endif

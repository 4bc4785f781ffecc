// The names nearest a mistyped one, for the "did you mean" of an error: a
// typo of an action, a symbol, a label, a tag or an object.
#ifndef KESTROVE_HOSTSIM_CLI_CLOSEST_NAME_H
#define KESTROVE_HOSTSIM_CLI_CLOSEST_NAME_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove_cli {

// Names are compared by this many characters at most, so that one line's
// suggestion stays quick whatever the names: a name this long is told apart
// by its start.
constexpr size_t kComparedNameLength = 64;

// Edits (insert, delete, replace, swap of two neighbours) from one text to
// the other, case ignored, over their first kComparedNameLength characters;
// most + 1 as soon as it is certain to be more than most.
size_t NameDistance(std::string_view from, std::string_view to, size_t most = kComparedNameLength);

// The same text, case ignored.
bool SameNameIgnoringCase(std::string_view first, std::string_view second);

// The candidates nearest typed, in their order, when they are near enough to
// be what was meant: at most a third of typed's length away (one edit for a
// short name), and not every letter changed. None when no candidate is.
// Names are compared by their first kComparedNameLength characters.
std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& candidates);

// "; did you mean 'play'?", "; did you mean 'A' or 'B'?" or, for a name
// with a blank, "; did you mean "Add frames"?"; empty for none.
std::string DidYouMean(const std::vector<std::string>& names);

}  // namespace kestrove_cli

#endif

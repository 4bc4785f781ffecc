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
// the other, case ignored and blanks, '_' and '-' alike, over their first kComparedNameLength characters;
// most + 1 as soon as it is certain to be more than most.
size_t NameDistance(std::string_view from, std::string_view to, size_t most = kComparedNameLength);

// The same text, case ignored.
bool SameNameIgnoringCase(std::string_view first, std::string_view second);

// The candidates nearest typed, in their order, when they are near enough to
// be what was meant: at most a third of typed's length away (one edit for a
// short name), and not every letter changed. None when no candidate is.
// Names are compared by their first kComparedNameLength characters.
std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& candidates);

// The most suggestions ClosestCandidates gives, and how many edits farther
// than the nearest one a suggestion may be.
constexpr size_t kMostCandidates = 3;
constexpr size_t kFartherCandidates = 2;

// The candidates nearest typed, each known by several names (a parameter by
// its symbol and its label): their indexes, nearest first, ties in their
// order, at most kMostCandidates and at most kFartherCandidates edits
// farther than the nearest. A candidate is as near as the nearest of
// its names; a name is near when ClosestNames would take it. Blanks, '_' and
// '-' count as the same letter, so "NEW_ITEMS" is a spelling of "New
// items". When every candidate's first name starts with a prefix up to a
// '_' (a family's "NAME_"), the names are compared without it too, and a
// typed name with it is compared to the other names (labels) without it.
std::vector<size_t> ClosestCandidates(std::string_view typed,
                                      const std::vector<std::vector<std::string>>& candidates);

// A name as a line would give it: 'play', or in double quotes when it holds
// a blank: "Lamp 2".
std::string QuotedName(std::string_view name);

// "; did you mean 'play'?", "; did you mean 'A' or 'B'?" or, for a name
// with a blank, "; did you mean "Add frames"?"; empty for none.
std::string DidYouMean(const std::vector<std::string>& names);
// The same of suggestions written out already, each as it is given.
std::string DidYouMeanWritten(const std::vector<std::string>& suggestions);

}  // namespace kestrove_cli

#endif

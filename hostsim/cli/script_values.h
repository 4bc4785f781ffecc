// The values a script writes: whole numbers and times as fractions. Each
// parser answers what was expected when the text is not such a value.
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_VALUES_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_VALUES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hostsim/host_scene.h"

namespace kestrove_cli {

// Failure text of an action: what it expected, shown after "expected". None when it ran.
using ActionError = std::optional<std::string>;

// A decimal 32-bit integer such as -12.
ActionError ParseWholeNumber(std::string_view text, std::string_view what, int32_t* value);
// The most frames one play or render line takes: a line's timeline stays a
// size a reader can take in, and the host's memory for it bounded.
inline constexpr int64_t kMostFramesPerLine = 1000000;

// Two whole numbers FIRST and LAST with LAST not before FIRST and at most
// kMostFramesPerLine frames from one to the other.
ActionError ParseFrameRange(std::string_view first_text, std::string_view last_text, int32_t* first,
                            int32_t* last);
// "N/D" or "N", each part a finite decimal number ("7/2", "1/60", "3"), D at
// least 1. The pair is kept as written: the host stores times unreduced.
ActionError ParseFraction(std::string_view text, std::string_view what, HostTime* time);

// Why set cannot write a parameter of kind, which holds no number, with the
// action that edits it: "an include list: use include-set", "a button: use
// press". None for a kind set writes.
std::optional<std::string_view> KindSetRefuses(hostsim::ParameterKind kind);

// A drop-down's fixed entries as help and errors list them: "0 Off, 1 On".
std::string EntriesText(const hostsim::DescriptionParameter& drop_down);

// VALUE for a drop-down with fixed entries: an entry's label (case ignored)
// or any whole number.
ActionError ParseEntry(std::string_view text, const hostsim::DescriptionParameter& drop_down, int32_t* value);

// For a number that is none of the drop-down's entries: the line that says
// so and how it is read. None for an entry.
std::optional<std::string> OutsideEntries(const hostsim::DescriptionParameter& drop_down, int32_t value);

// A time as a reduced fraction "N/D" with the sign on the numerator, when both
// parts are whole numbers; otherwise the pair as stored.
std::string ReducedTimeText(const HostTime& time);

}  // namespace kestrove_cli

#endif

// Bytes from scripts and files as a terminal may be shown them, on standard
// output and standard error alike: a name or a path cannot move the cursor,
// retitle the window or recolour the terminal.
#ifndef KESTROVE_HOSTSIM_CLI_PRINTABLE_TEXT_H
#define KESTROVE_HOSTSIM_CLI_PRINTABLE_TEXT_H

#include <ostream>
#include <string>
#include <string_view>

namespace kestrove_cli {

// Whether a terminal takes the code point for a control instead of a
// character: C1 controls (U+0080-U+009F), and the bidirectional overrides and
// isolates (U+202A-U+202E, U+2066-U+2069), which reorder what follows them.
bool IsHiddenControl(char32_t code);

// text with every control byte (below 0x20, NUL among them, 0x7f, and
// 0x80-0x9f outside a UTF-8 sequence) as \xNN, and every hidden control as
// \u{NN}, in hexadecimal.
std::string Printable(std::string_view text);

// Every message to standard error goes through here: message made printable,
// then a line end, flushed so that it is seen where the run stopped.
void ErrorLine(std::ostream& errors, std::string_view message);

}  // namespace kestrove_cli

#endif

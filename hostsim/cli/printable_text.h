// Bytes from scripts and files as a terminal may be shown them, on standard
// output and standard error alike: a name or a path cannot move the cursor,
// retitle the window or recolour the terminal.
#ifndef KESTROVE_HOSTSIM_CLI_PRINTABLE_TEXT_H
#define KESTROVE_HOSTSIM_CLI_PRINTABLE_TEXT_H

#include <ostream>
#include <string>
#include <string_view>

namespace kestrove_cli {

// text with every control character (below 0x20, NUL among them, and 0x7f)
// as \xNN.
std::string Printable(std::string_view text);

// Every message to standard error goes through here: message made printable,
// then a line end, flushed so that it is seen where the run stopped.
void ErrorLine(std::ostream& errors, std::string_view message);

}  // namespace kestrove_cli

#endif

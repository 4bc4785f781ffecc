/*
 * Escapes control bytes, and writes error lines through the same escape.
 */
#include "hostsim/cli/printable_text.h"

namespace kestrove_cli {

std::string Printable(std::string_view text) {
  std::string printable;
  for (const char c : text) {
    // As a signed char, bytes from 0x80 up would compare below 0x20 and UTF-8 text be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      constexpr char kDigits[] = "0123456789abcdef";
      printable += "\\x";
      printable += kDigits[byte >> 4];
      printable += kDigits[byte & 0xf];
    } else {
      printable += c;
    }
  }
  return printable;
}

void ErrorLine(std::ostream& errors, std::string_view message) {
  errors << Printable(message) << std::endl;
}

}  // namespace kestrove_cli

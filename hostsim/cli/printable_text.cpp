/*
 * Rewrites text so that control bytes and hidden control code points appear as hexadecimal
 * escapes, while other bytes pass unchanged. Printable walks the bytes from the front and tries
 * each one above 0x9f as the start of a UTF-8 sequence, which is then copied or escaped as a
 * whole. ErrorLine sends its messages down the same path.
 */
#include "hostsim/cli/printable_text.h"

namespace kestrove_cli {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The code point of the UTF-8 sequence at text[at], and its length; length 0
// when the bytes there are no whole, shortest sequence of a code point.
struct Decoded {
  char32_t code = 0;
  size_t length = 0;
};

Decoded DecodeAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  char32_t code = 0;
  // 0xc0 and 0xc1 could only begin overlong forms, and leads above 0xf4 only code points past
  // U+10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (size_t index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[at + index]);
    if ((next & 0xc0) != 0x80) return {};
    code = (code << 6) | (next & 0x3f);
  }
  // Refuses overlong forms and surrogates: e0 80 80 decodes to 0, below the 0x800 that three bytes
  // must reach.
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
  return {code, length};
}

void AppendHex(std::string& out, uint32_t value) {
  std::string digits;
  // Runs at least once, so that 0 gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), kDigits[value & 0xf]);
    value >>= 4;
  } while (value != 0);
  out += digits;
}

}  // namespace

bool IsHiddenControl(char32_t code) {
  return (code >= 0x80 && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
}

std::string Printable(std::string_view text) {
  std::string printable;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f)) {
      // A lone 0x80-0x9f is a C1 control to a terminal that reads 8-bit codes.
      printable += "\\x";
      printable += kDigits[byte >> 4];
      printable += kDigits[byte & 0xf];
      ++at;
      continue;
    }
    const Decoded decoded = byte < 0x80 ? Decoded{} : DecodeAt(text, at);
    // Only one byte is passed over, so the bytes after a broken lead are judged anew: in e2 9b 41,
    // e2 is copied, 9b becomes \x9b and 41 stays A.
    if (decoded.length == 0) {
      printable += text[at];
      ++at;
      continue;
    }
    if (IsHiddenControl(decoded.code)) {
      printable += "\\u{";
      AppendHex(printable, static_cast<uint32_t>(decoded.code));
      printable += '}';
    } else {
      printable += text.substr(at, decoded.length);
    }
    at += decoded.length;
  }
  return printable;
}

void ErrorLine(std::ostream& errors, std::string_view message) {
  errors << Printable(message) << std::endl;
}

}  // namespace kestrove_cli

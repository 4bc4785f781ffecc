/*
 * Splits a resource file's text into tokens in a single pass, dropping whitespace and comments and
 * stamping each token with its line. The first character decides which branch reads the token, and
 * each branch leaves the index just past what it read. The first error stops the scan. Numbers
 * stay text here, without a check of their digits or range.
 */
#include "hostsim/resources/resource_tokenizer.h"

#include <cstdio>

namespace hostsim {
namespace {

bool IsIdentifierStart(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') || character == '_';
}
bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}
bool IsIdentifierPart(char character) {
  return IsIdentifierStart(character) || IsDigit(character);
}

std::string DescribeCharacter(char character) {
  // Unsigned, so that a byte above 0x7f is not sign-extended when printed: 0xe9 gives "byte 0xe9".
  const auto byte = static_cast<unsigned char>(character);
  if (byte >= 0x21 && byte <= 0x7e) return std::string("'") + character + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", byte);
  return std::string("byte ") + hex;
}

}  // namespace

ResourceTokenizeResult TokenizeResource(std::string_view text) {
  ResourceTokenizeResult result;
  int32_t line = 1;
  size_t i = 0;
  const auto fail = [&result](int32_t at, std::string message) {
    result.error_line = at;
    result.error = std::move(message);
    return result;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      // An unclosed comment runs to the end of the text, so the error reports the line where it
      // began.
      const int32_t opened = line;
      i += 2;
      while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      if (i >= text.size()) return fail(opened, "comment is never closed");
      i += 2;
    } else if (IsIdentifierStart(c)) {
      const size_t start = i;
      while (i < text.size() && IsIdentifierPart(text[i])) ++i;
      result.tokens.push_back(
          {ResourceTokenKind::kIdentifier, std::string(text.substr(start, i - start)), line});
    } else if (IsDigit(c) || (c == '-' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      // Letters run on into the token so that "12ab" is one bad number, not a number and a name.
      const size_t start = i;
      // Steps over the first character separately because it may be a minus sign, which is no
      // identifier part. A later minus ends the token: "5-3" becomes "5" and "-3".
      ++i;
      while (i < text.size() && IsIdentifierPart(text[i])) ++i;
      result.tokens.push_back({ResourceTokenKind::kNumber, std::string(text.substr(start, i - start)), line});
    } else if (c == '"') {
      std::string contents;
      ++i;
      for (;;) {
        // Stopping at a newline keeps the string on one line, so the current line is also the one
        // where it opened.
        if (i >= text.size() || text[i] == '\n') return fail(line, "string is never closed");
        if (text[i] == '"') break;
        if (text[i] == '\\') {
          if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            // Only the escaped character is kept, and the continue keeps an escaped quote from
            // ending the string.
            contents += text[i + 1];
            i += 2;
            continue;
          }
          return fail(line, "unknown escape in string (only \\\" and \\\\ exist)");
        }
        contents += text[i];
        ++i;
      }
      ++i;
      result.tokens.push_back({ResourceTokenKind::kString, std::move(contents), line});
    } else if (c == '{' || c == '}' || c == ';' || c == '=' || c == ',' || c == '#') {
      result.tokens.push_back({ResourceTokenKind::kPunctuation, std::string(1, c), line});
      ++i;
    } else {
      return fail(line, "unexpected " + DescribeCharacter(c));
    }
  }
  result.ok = true;
  result.last_line = line;
  return result;
}

}  // namespace hostsim

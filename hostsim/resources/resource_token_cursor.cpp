/*
 * Walks the token list front to back and turns a mismatch into an error with a line. The Expect
 * methods consume the token even when it is wrong, so a caller cannot try the same token again
 * after an error. OpenBlock and CloseBlock maintain a stack of brace lines, which EndOfFile reads.
 */
#include "hostsim/resources/resource_token_cursor.h"

namespace hostsim {

ParseError TokenCursor::EndOfFile(const std::string& expected) const {
  if (!open_braces_.empty()) return {open_braces_.back(), "'{' is never closed"};
  return {last_line_, "unexpected end of file, expected " + expected};
}

MaybeError TokenCursor::Expect(ResourceTokenKind kind, const std::string& expected, std::string* text,
                               int32_t* line) {
  if (AtEnd()) return EndOfFile(expected);
  const ResourceToken& token = Take();
  if (token.kind != kind)
    return ParseError{token.line, "expected " + expected + ", found " + Describe(token)};
  if (text != nullptr) *text = token.text;
  if (line != nullptr) *line = token.line;
  return std::nullopt;
}

MaybeError TokenCursor::ExpectPunctuation(const char* punctuation, const std::string& context) {
  const std::string expected = Quote(punctuation) + " " + context;
  if (AtEnd()) return EndOfFile(expected);
  const ResourceToken& token = Take();
  if (token.kind != ResourceTokenKind::kPunctuation || token.text != punctuation) {
    return ParseError{token.line, "expected " + expected + ", found " + Describe(token)};
  }
  return std::nullopt;
}

MaybeError TokenCursor::OpenBlock(const std::string& context) {
  // The line must be noted before ExpectPunctuation takes the token. At the end nothing is pushed,
  // so the error falls on the enclosing block's brace, if there is one.
  if (!AtEnd()) open_braces_.push_back(Peek().line);
  return ExpectPunctuation("{", context);
}

bool TokenCursor::CloseBlock() {
  if (!PeekIs("}")) return false;
  Take();
  // Needs a matching OpenBlock before it, since popping an empty vector is undefined.
  open_braces_.pop_back();
  return true;
}

MaybeError TokenCursor::ExpectEnd() const {
  if (AtEnd()) return std::nullopt;
  if (PeekIs("}")) return ParseError{Peek().line, "'}' has no matching '{'"};
  return ParseError{Peek().line, "unexpected " + Describe(Peek()) + " after the closing '}'"};
}

std::string TokenCursor::Describe(const ResourceToken& token) {
  switch (token.kind) {
    case ResourceTokenKind::kIdentifier:
      return Quote(token.text);
    case ResourceTokenKind::kNumber:
      return "number " + token.text;
    case ResourceTokenKind::kString:
      return "string \"" + token.text + "\"";
    case ResourceTokenKind::kPunctuation:
      return Quote(token.text);
  }
  return "token";
}

}  // namespace hostsim

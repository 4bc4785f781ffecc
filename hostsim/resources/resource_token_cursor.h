// A cursor over a resource file's tokens for the description's parsers: it
// takes tokens of the kind expected, or tells what stood there instead, and
// keeps the lines of the braces still open, so that running out of tokens
// inside a block points at the brace left unclosed.
#ifndef KESTROVE_HOSTSIM_RESOURCE_TOKEN_CURSOR_H
#define KESTROVE_HOSTSIM_RESOURCE_TOKEN_CURSOR_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/resources/resource_tokenizer.h"

namespace hostsim {

struct ParseError {
  int32_t line;
  std::string message;
};

using MaybeError = std::optional<ParseError>;

inline std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

class TokenCursor {
 public:
  explicit TokenCursor(const ResourceTokenizeResult& tokenized)
      : tokens_(tokenized.tokens), last_line_(tokenized.last_line) {}

  bool AtEnd() const { return next_ >= tokens_.size(); }
  const ResourceToken& Peek() const { return tokens_[next_]; }
  const ResourceToken& Take() { return tokens_[next_++]; }
  // The line of the token taken last, or 0 before the first.
  int32_t LastTakenLine() const { return next_ == 0 ? 0 : tokens_[next_ - 1].line; }
  bool PeekIs(const char* punctuation) const {
    return !AtEnd() && Peek().kind == ResourceTokenKind::kPunctuation && Peek().text == punctuation;
  }

  ParseError EndOfFile(const std::string& expected) const;
  // Takes a token of the kind wanted, or tells what stood there instead.
  MaybeError Expect(ResourceTokenKind kind, const std::string& expected, std::string* text, int32_t* line);
  MaybeError ExpectPunctuation(const char* punctuation, const std::string& context);
  MaybeError OpenBlock(const std::string& context);
  // True when the next token closes the innermost block, which it then consumes.
  bool CloseBlock();
  MaybeError ExpectEnd() const;
  static std::string Describe(const ResourceToken& token);

 private:
  const std::vector<ResourceToken>& tokens_;
  int32_t last_line_;
  size_t next_ = 0;
  std::vector<int32_t> open_braces_;
};

}  // namespace hostsim

#endif

// Splits the text of a resource file (the description's C header, its .res
// layout, its string table) into tokens with their line numbers. All three
// share C comments, identifiers, decimal numbers and double-quoted strings.
#ifndef KESTROVE_HOSTSIM_RESOURCE_TOKENIZER_H
#define KESTROVE_HOSTSIM_RESOURCE_TOKENIZER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

enum class ResourceTokenKind {
  kIdentifier,   // [A-Za-z_][A-Za-z0-9_]*
  kNumber,       // an optional '-' and a digit, then every letter, digit and '_' that follows
  kString,       // text holds the decoded contents, without the quotes
  kPunctuation,  // one of { } ; = , #
};

struct ResourceToken {
  ResourceTokenKind kind;
  std::string text;
  int32_t line;
};

struct ResourceTokenizeResult {
  bool ok = false;
  std::vector<ResourceToken> tokens;
  // The line the text ends on: where "unexpected end of file" is reported.
  int32_t last_line = 1;
  int32_t error_line = 0;
  std::string error;
};

// Lines count from 1. A string may not span lines; its escapes are \" and \\.
ResourceTokenizeResult TokenizeResource(std::string_view text);

}  // namespace hostsim

#endif  // KESTROVE_HOSTSIM_RESOURCE_TOKENIZER_H

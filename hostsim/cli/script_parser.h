// Splits a script line into its action and arguments. A line holds one
// action; '#' starts a comment; words are separated by blanks, and a word in
// double quotes may hold blanks (an object called "Point Light").
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_PARSER_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_PARSER_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove_cli {

struct ScriptLine {
  int number = 0;
  std::string action;
  std::vector<std::string> arguments;
  // The action and its arguments as written, without the comment.
  std::string text;
};

struct ParsedLine {
  // None for a blank or comment-only line.
  std::optional<ScriptLine> line;
  // What was expected when the line cannot be split (an unclosed quote).
  std::string error;
};

ParsedLine ParseScriptLine(std::string_view text, int number);

}  // namespace kestrove_cli

#endif

/*
 * Walks a line once from left to right, cutting it into words until a comment or the end; the
 * first word becomes the action, the others its arguments.
 */
#include "hostsim/cli/script_parser.h"

namespace kestrove_cli {

namespace {

bool IsBlank(char character) {
  return character == ' ' || character == '\t' || character == '\r';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

ParsedLine ParseScriptLine(std::string_view text, int number) {
  ParsedLine parsed;
  std::vector<std::string> words;
  size_t end_of_action = text.size();
  size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    if (text[at] == '#') {
      end_of_action = at;
      break;
    }
    std::string word;
    // A quote opens a quoted word only where a word starts, and '#' inside it is text. The next
    // word may follow the closing quote without a blank, and "" gives an empty word.
    if (text[at] == '"') {
      const size_t close = text.find('"', at + 1);
      if (close == std::string_view::npos) {
        // Columns count from 1. A line is set along with the error, because RunActions skips
        // whatever comes without one.
        parsed.error = "a closing '\"' for the name that starts at column " + std::to_string(at + 1);
        parsed.line =
            ScriptLine{number, words.empty() ? std::string() : words.front(), {}, std::string(text)};
        return parsed;
      }
      word = std::string(text.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      const size_t start = at;
      while (at < text.size() && !IsBlank(text[at]) && text[at] != '#') ++at;
      word = std::string(text.substr(start, at - start));
    }
    words.push_back(std::move(word));
  }
  if (words.empty()) return parsed;
  ScriptLine line;
  line.number = number;
  line.action = words.front();
  line.arguments.assign(words.begin() + 1, words.end());
  line.text = std::string(Trimmed(text.substr(0, end_of_action)));
  parsed.line = std::move(line);
  return parsed;
}

}  // namespace kestrove_cli

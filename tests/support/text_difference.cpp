/*
 * Compares two texts byte by byte and, when they differ, builds a failure message around the first
 * difference. SameText walks the shared prefix while tracking where the current line starts,
 * LineAt then takes that line out of each text, and Excerpt cuts both at the same offset so that
 * they can be read against each other.
 */
#include "tests/support/text_difference.h"

#include <algorithm>
#include <cstddef>

namespace kestrove_test {
namespace {

// Lines longer than this are shown from a little before their first
// differing column, since a picture's line can hold kilobytes.
constexpr std::size_t kShownWidth = 160;
constexpr std::size_t kContextBefore = 40;

std::string LineAt(const std::string& text, std::size_t start) {
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Excerpt(const std::string& line, std::size_t from) {
  // A start at or past the end is answered first, because substr throws for a position beyond the
  // size.
  if (from >= line.size()) return from == 0 ? "(empty)" : "(ends here)";
  std::string shown = line.substr(from, kShownWidth);
  if (from > 0) shown = "..." + shown;
  if (from + kShownWidth < line.size()) shown += "...";
  return shown;
}

}  // namespace

testing::AssertionResult SameText(const char* actual_expression, const char* expected_expression,
                                  const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t line_start = 0;
  std::size_t line_number = 1;
  const std::size_t common = std::min(actual.size(), expected.size());
  std::size_t at = 0;
  // When one text is a prefix of the other, the loop stops at the shorter size, and that end
  // counts as the difference.
  while (at < common && actual[at] == expected[at]) {
    if (actual[at] == '\n') {
      line_start = at + 1;
      ++line_number;
    }
    ++at;
  }
  // One start serves both texts, since they are equal up to the difference.
  const std::string actual_line = LineAt(actual, line_start);
  const std::string expected_line = LineAt(expected, line_start);
  const std::size_t column = at - line_start;
  // With 1000 equal characters before the difference, column is 1000 and both excerpts start at
  // 960.
  const std::size_t from =
      std::max(actual_line.size(), expected_line.size()) > kShownWidth && column > kContextBefore
          ? column - kContextBefore
          : 0;
  auto result = testing::AssertionFailure();
  result << actual_expression << " differs from " << expected_expression << " first at line " << line_number
         << ", column " << column + 1 << ":\n  actual:   ";
  // Actual "a\n" against "a\nb\n" has line_start 2, its own size, so it has no second line. An
  // empty actual text keeps line_start 0 and shows as "(empty)" instead.
  if (line_start >= actual.size() && line_start > 0 && actual.size() < expected.size()) {
    result << "(the text ends before this line)";
  } else {
    result << Excerpt(actual_line, from);
  }
  result << "\n  expected: ";
  if (line_start >= expected.size() && line_start > 0 && expected.size() < actual.size()) {
    result << "(the text ends before this line)";
  } else {
    result << Excerpt(expected_line, from);
  }
  return result;
}

}  // namespace kestrove_test

// A failed comparison of whole outputs names the first differing line and
// shows only it, cut around the difference when it is long.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_difference.h"

namespace kestrove_test {
namespace {

struct Difference {
  const char* name;
  std::string actual;
  std::string expected;
  std::string message;  // empty: the texts are the same
};

TEST(TextDifferenceTest, NamesTheFirstDifferingLineOnly) {
  const std::string long_line(1000, 'x');
  const Difference cases[] = {
      {"same", "a\nb\n", "a\nb\n", ""},
      {"second line", "a\nb\nc\n", "a\nB\nc\n",
       "actual differs from expected first at line 2, column 1:\n  actual:   b\n  expected: B"},
      {"actual shorter", "a\n", "a\nb\n",
       "actual differs from expected first at line 2, column 1:\n  actual:   (the text ends before this "
       "line)\n"
       "  expected: b"},
      {"long line cut around the difference", long_line + "y", long_line + "z",
       "actual differs from expected first at line 1, column 1001:\n  actual:   ..." + std::string(40, 'x') +
           "y\n  expected: ..." + std::string(40, 'x') + "z"},
  };
  for (const Difference& c : cases) {
    const testing::AssertionResult result = SameText("actual", "expected", c.actual, c.expected);
    EXPECT_EQ(static_cast<bool>(result), c.message.empty()) << c.name;
    EXPECT_EQ(result ? "" : result.message(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace kestrove_test

// Comparison of whole outputs (a run's text, a picture's bytes) line by line:
// a failure shows the first line that differs in both versions, not both
// texts whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kestrove_test {

// For EXPECT_PRED_FORMAT2(SameText, actual, expected).
testing::AssertionResult SameText(const char* actual_expression, const char* expected_expression,
                                  const std::string& actual, const std::string& expected);

}  // namespace kestrove_test

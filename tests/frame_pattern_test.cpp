// The pattern arithmetic of Add frames, tested directly: which frames From,
// To and Every make, up to the ends of the 32-bit range.
#include "source/frame_pattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct PatternCase {
  const char* name;
  FramePattern pattern;
  int64_t count;
  std::vector<int64_t> in;   // frames of the pattern
  std::vector<int64_t> out;  // frames that are not
};

void PrintTo(const PatternCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class FramePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FramePatternTest, CountsAndContainsTheFramesFromFromUpToTo) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(c.pattern.Count(), c.count);
  EXPECT_EQ(c.pattern.IsValid(), c.count > 0);
  for (int64_t frame : c.in) EXPECT_TRUE(c.pattern.Contains(frame)) << frame;
  for (int64_t frame : c.out) EXPECT_FALSE(c.pattern.Contains(frame)) << frame;
  if (c.count > 0) {
    EXPECT_EQ(c.pattern.At(0), c.pattern.from);
    EXPECT_TRUE(c.pattern.Contains(c.pattern.At(c.count - 1)));
    EXPECT_LE(c.pattern.At(c.count - 1), c.pattern.to);
    EXPECT_GT(c.pattern.At(c.count), c.pattern.to) << "the last frame is the last at or below To";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FramePatternTest,
    testing::Values(PatternCase{"TheDefault", {0, 100, 10}, 11, {0, 50, 100}, {-10, 5, 99, 110}},
                    PatternCase{"NeverPastTo", {-7, 5, 4}, 4, {-7, -3, 1, 5}, {-11, -5, 0, 9}},
                    PatternCase{"FromIsTo", {3, 3, 1}, 1, {3}, {2, 4}},
                    PatternCase{"EveryWiderThanTheRange", {3, 9, 50}, 1, {3}, {9, 53}},
                    PatternCase{"ThePanelsWholeRange",
                                {-1000000, 1000000, 1},
                                2000001,
                                {-1000000, 0, 1000000},
                                {-1000001, 1000001}},
                    PatternCase{
                        "The32BitEnds", {INT32_MIN, INT32_MAX, 1}, 4294967296, {INT32_MIN, INT32_MAX}, {}},
                    PatternCase{"The32BitEndsInThreeFrames",
                                {INT32_MIN, INT32_MAX, INT32_MAX},
                                3,
                                {INT32_MIN, -1, INT32_MAX - 1},
                                {INT32_MAX, 0}},
                    PatternCase{"FromAboveTo", {10, 9, 1}, 0, {}, {9, 10}},
                    PatternCase{"EveryZero", {0, 10, 0}, 0, {}, {0, 10}},
                    PatternCase{"EveryNegative", {0, 10, -2}, 0, {}, {0, 2}}),
    [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

}  // namespace

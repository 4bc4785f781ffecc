// The pattern arithmetic of Add frames, tested directly: which frames From,
// To and Every make, up to the ends of the 32-bit range, and the random
// pattern's generator and gaps.
#include "source/frame_pattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The two frame lists are samples, not the whole pattern: TheDefault counts 11 frames but names
// three inside and four outside. A count of 0 also marks a pattern that must be invalid.
struct PatternCase {
  const char* name;
  FramePattern pattern;
  // Needs 64 bits: the whole 32-bit range at every frame makes 4294967296 frames, one more than an
  // unsigned 32-bit integer holds.
  int64_t count;
  std::vector<int64_t> in;   // frames of the pattern
  std::vector<int64_t> out;  // frames that are not
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failure would print the parameter as raw bytes.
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
  // An empty pattern has no first or last frame, and its count - 1 would ask for position -1.
  if (c.count > 0) {
    EXPECT_EQ(c.pattern.At(0), c.pattern.from);
    EXPECT_TRUE(c.pattern.Contains(c.pattern.At(c.count - 1)));
    EXPECT_LE(c.pattern.At(c.count - 1), c.pattern.to);
    // At is asked for one position past the end, which pins the count from above. For {-7, 5, 4}
    // the last frame, At(3), is 5 and At(4) is 9, past 5.
    EXPECT_GT(c.pattern.At(c.count), c.pattern.to) << "the last frame is the last at or below To";
  }
}

// The case names become part of the test names, so they must be unique and hold no spaces. In
// The32BitEndsInThreeFrames the steps run INT32_MIN, -1, INT32_MAX - 1; one more would pass To, so
// To itself is not a frame.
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

// The generator's first outputs, worked out from its definition by a short
// script apart from this code: every build must give these forever.
struct GeneratorCase {
  int64_t seed;
  // Consecutive outputs of one generator, so their order matters.
  uint64_t first[3];
};

class SplitMixTest : public testing::TestWithParam<GeneratorCase> {};

TEST_P(SplitMixTest, GivesTheOutputsItsDefinitionFixes) {
  SplitMix generator(GetParam().seed);
  for (uint64_t expected : GetParam().first) EXPECT_EQ(generator.Next(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, SplitMixTest,
    testing::Values(GeneratorCase{0, {0xe220a8397b1dcdafu, 0x6e789e6aa1b965f4u, 0x06c45d188009454fu}},
                    GeneratorCase{1, {0x910a2dec89025cc1u, 0xbeeb8da1658eec67u, 0xf893a2eefb32555eu}},
                    GeneratorCase{7, {0x63cbe1e459320dd7u, 0x044c3cd7f43c661cu, 0xe6984080bab12a02u}},
                    GeneratorCase{-1, {0xe4d971771b652c20u, 0xe99ff867dbf682c9u, 0x382ff84cb27281e9u}}));

// Random patterns' frames, worked out by the same script.
struct RandomPatternCase {
  const char* name;
  FramePattern pattern;
  // The complete walk in order, unlike the samples in PatternCase.
  std::vector<int64_t> frames;
};

void PrintTo(const RandomPatternCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class RandomPatternTest : public testing::TestWithParam<RandomPatternCase> {};

TEST_P(RandomPatternTest, WalksTheGapsDrawnFromSeed) {
  const RandomPatternCase& c = GetParam();
  std::vector<int64_t> walked;
  FramePattern::Walk walk(c.pattern);
  // Next returns false at the end, and frame has no value until a call has returned true.
  for (int64_t frame; walk.Next(&frame);) walked.push_back(frame);
  EXPECT_EQ(walked, c.frames);
  // Count must agree with the walk, since random gaps leave no plain division to give it.
  EXPECT_EQ(c.pattern.Count(), static_cast<int64_t>(c.frames.size()));
}

// The last three pattern values are the random switch, the seed and the shortest gap. Gaps run
// from the shortest to as far above Every as the shortest lies below it: Every 4 and shortest 2
// give 2 to 6. Seed 7's first three outputs leave 2, 4 and 1 when divided by 5, which fits the
// gaps 4, 6 and 3 in 0, 4, 10, 13. A shortest gap at or above Every fixes the gap, as 8 does in 0,
// 8, 16.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RandomPatternTest,
    testing::Values(
        RandomPatternCase{"Seed7GapsTwoToSix", {0, 30, 4, true, 7, 2}, {0, 4, 10, 13, 18, 24, 26}},
        RandomPatternCase{"Seed0GapsOneToFive", {-5, 10, 3, true, 0, 1}, {-5, -4, -3, 2, 7, 10}},
        RandomPatternCase{"ShortestGapIsEvery", {10, 40, 5, true, 1, 5}, {10, 15, 20, 25, 30, 35, 40}},
        RandomPatternCase{"ShortestGapAboveEvery", {0, 20, 3, true, 9, 8}, {0, 8, 16}},
        RandomPatternCase{"ShortestGapBelowOneCountsAsOne", {0, 3, 1, true, 5, -4}, {0, 1, 2, 3}},
        RandomPatternCase{"FromAboveTo", {10, 9, 4, true, 7, 2}, {}},
        RandomPatternCase{"EveryZero", {0, 10, 0, true, 7, 2}, {}}),
    [](const testing::TestParamInfo<RandomPatternCase>& info) { return std::string(info.param.name); });

}  // namespace

// The switch rule, tested directly: the mode at any frame is that of the last
// listed frame at or below it, or the start state before the first, whatever
// the list's size and range.
#include "source/switch_rule.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "host/abi/ids.h"

namespace {

constexpr int32_t kShown = HOST_SHOW_ON;
constexpr int32_t kHidden = HOST_SHOW_OFF;

struct SwitchCase {
  const char* name;
  std::vector<int64_t> ascending;
  int32_t start_hidden;
  // Frame, then the mode the rule gives there.
  std::vector<std::pair<int64_t, int32_t>> modes;
};

void PrintTo(const SwitchCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class SwitchRuleTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchRuleTest, GivesTheModeOfTheLastListedFrameAtOrBelow) {
  const SwitchCase& c = GetParam();
  const AscendingFrames ascending = {c.ascending.data(), static_cast<int64_t>(c.ascending.size())};
  for (const auto& [frame, mode] : c.modes)
    EXPECT_EQ(ModeAtFrame(ascending, c.start_hidden, frame), mode) << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SwitchRuleTest,
    testing::Values(
        SwitchCase{"EmptyListStaysShown", {}, 0, {{INT32_MIN, kShown}, {0, kShown}, {INT32_MAX, kShown}}},
        SwitchCase{"EmptyListStaysHidden", {}, 1, {{0, kHidden}, {INT32_MAX, kHidden}}},
        SwitchCase{"StartsShown",
                   {10, 20, 30},
                   0,
                   {{9, kShown},
                    {10, kHidden},
                    {19, kHidden},
                    {20, kShown},
                    {29, kShown},
                    {30, kHidden},
                    {INT32_MAX, kHidden}}},
        SwitchCase{
            "StartsHidden",
            {10, 20, 30},
            1,
            {{INT32_MIN, kHidden}, {9, kHidden}, {10, kShown}, {20, kHidden}, {30, kShown}, {31, kShown}}},
        SwitchCase{"NegativeFrames",
                   {-20, -5, 0},
                   0,
                   {{-21, kShown}, {-20, kHidden}, {-6, kHidden}, {-5, kShown}, {-1, kShown}, {0, kHidden}}},
        SwitchCase{"AdjacentFrames", {4, 5, 6}, 0, {{3, kShown}, {4, kHidden}, {5, kShown}, {6, kHidden}}},
        SwitchCase{"TheFrameRangesEnds",
                   {INT32_MIN, INT32_MAX},
                   1,
                   {{INT32_MIN, kShown}, {0, kShown}, {INT32_MAX - 1, kShown}, {INT32_MAX, kHidden}}},
        SwitchCase{"OneFrame", {0}, 0, {{-1, kShown}, {0, kHidden}, {1, kHidden}}}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The k-th listed frame switches to the mode the drop-down names for it, for
// a list longer than any case above.
TEST(SwitchRuleTest, EveryListedFrameGivesTheModeOfItsPosition) {
  std::vector<int64_t> frames;
  for (int64_t frame = -500; frame < 500; frame += 3) frames.push_back(frame);
  const AscendingFrames ascending = {frames.data(), static_cast<int64_t>(frames.size())};
  for (int32_t start_hidden : {0, 1}) {
    for (int64_t i = 0; i < ascending.count; ++i) {
      const int32_t mode = ModeFromSwitch(i, start_hidden);
      EXPECT_EQ(mode, (i % 2 == 0) == (start_hidden == 0) ? kHidden : kShown) << i;
      EXPECT_EQ(ModeAtFrame(ascending, start_hidden, frames[i]), mode) << frames[i];
      EXPECT_EQ(ModeAtFrame(ascending, start_hidden, frames[i] + 2), mode) << frames[i] + 2;
    }
    EXPECT_EQ(ModeAtFrame(ascending, start_hidden, frames[0] - 1), StartMode(start_hidden));
  }
}

}  // namespace

// The bake's key list, tested directly: the times and modes of the keys for a
// list, a start state and a frame rate, up to the ends of the frame range.
#include "source/bake_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/abi/ids.h"

namespace {

constexpr int32_t kShown = HOST_SHOW_ON;
constexpr int32_t kHidden = HOST_SHOW_OFF;

struct ExpectedKey {
  double numerator;
  double denominator;
  int32_t mode;
};

struct KeysCase {
  const char* name;
  std::vector<int64_t> ascending;
  int32_t start_hidden;
  int32_t rate;
  std::vector<ExpectedKey> keys;
  // A delayed object's keys: every frame moved by this many.
  int64_t offset = 0;
};

void PrintTo(const KeysCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class BakeKeysTest : public testing::TestWithParam<KeysCase> {};

TEST_P(BakeKeysTest, KeysTheStartStateAndEveryListedFrame) {
  const KeysCase& c = GetParam();
  const BakeKeys keys({c.ascending.data(), static_cast<int64_t>(c.ascending.size())}, c.start_hidden, c.rate,
                      c.offset);
  ASSERT_EQ(keys.Count(), static_cast<int64_t>(c.keys.size()));
  for (size_t i = 0; i < c.keys.size(); ++i) {
    const BakeKey key = keys.At(static_cast<int64_t>(i));
    EXPECT_EQ(key.time.numerator, c.keys[i].numerator) << "key " << i;
    EXPECT_EQ(key.time.denominator, c.keys[i].denominator) << "key " << i;
    EXPECT_EQ(key.mode, c.keys[i].mode) << "key " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BakeKeysTest,
    testing::Values(
        KeysCase{"EmptyListHasNoKeys", {}, 0, 25, {}},
        KeysCase{"StartKeyAtTimeZero", {10, 20}, 0, 25, {{0, 1, kShown}, {2, 5, kHidden}, {4, 5, kShown}}},
        KeysCase{"StartHiddenInvertsEveryKey",
                 {10, 20},
                 1,
                 25,
                 {{0, 1, kHidden}, {2, 5, kShown}, {4, 5, kHidden}}},
        KeysCase{"FirstAtZeroStartKeyAFrameBefore",
                 {0, 5},
                 0,
                 30,
                 {{-1, 30, kShown}, {0, 1, kHidden}, {1, 6, kShown}}},
        KeysCase{"FirstBelowZero", {-10}, 1, 24, {{-11, 24, kHidden}, {-5, 12, kShown}}},
        KeysCase{"KeysAtTheRate", {1, 2}, 0, 60, {{0, 1, kShown}, {1, 60, kHidden}, {1, 30, kShown}}},
        KeysCase{"LowestFrameNumberHasNoStartKey",
                 {INT32_MIN, 0},
                 0,
                 25,
                 {{INT32_MIN, 25, kHidden}, {0, 1, kShown}}},
        KeysCase{"HighestFrameNumber", {INT32_MAX}, 0, 25, {{0, 1, kShown}, {INT32_MAX, 25, kHidden}}},
        // The start key follows the moved first frame: a delay can take it
        // below zero, or to the lowest frame number.
        KeysCase{"DelayedKeys", {10, 20}, 0, 25, {{0, 1, kShown}, {13, 25, kHidden}, {23, 25, kShown}}, 3},
        KeysCase{"DelayedBelowZero", {2}, 1, 25, {{-9, 25, kHidden}, {-8, 25, kShown}}, -10},
        KeysCase{"DelayedToTheLowestFrameNumber",
                 {-5, 0},
                 0,
                 25,
                 {{INT32_MIN, 25, kHidden}, {INT32_MIN + 5, 25, kShown}},
                 static_cast<int64_t>(INT32_MIN) + 5},
        KeysCase{"DelayedToTheHighestFrameNumber",
                 {0, 1},
                 0,
                 1,
                 {{0, 1, kShown}, {INT32_MAX - 1, 1, kHidden}, {INT32_MAX, 1, kShown}},
                 INT32_MAX - 1}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

}  // namespace

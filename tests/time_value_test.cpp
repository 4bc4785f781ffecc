// The time arithmetic, tested directly: it is pure, and these are the values
// every key time and frame number of the tag is built from.
#include "source/time_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace {

// Holds copies of the strings, so an entry does not depend on how long the caller's pointers stay
// valid.
struct CriticalEntry {
  std::string text;
  std::string file;
};

// Global because the table takes a plain function, which cannot reach the fixture. SetUp empties
// it, so a test sees its own entries alone.
std::vector<CriticalEntry> critical_entries;

void RecordCritical(const char* text, const char* file, int32_t) {
  critical_entries.push_back({text, file});
}

const HostDiagnosticsTable kDiagnostics = {sizeof(HostDiagnosticsTable), RecordCritical};

// The arithmetic reaches the host only for its consistency check.
class TimeValueTest : public ::testing::Test {
 protected:
  // Has to run before the arithmetic is called, as the consistency check reports through the
  // tables kept here.
  void SetUp() override {
    tables_.version = HOST_API_VERSION;
    tables_.diagnostics = &kDiagnostics;
    host::KeepTables(&tables_);
    critical_entries.clear();
  }
  // The kept pointer leads into this fixture, so it is withdrawn before the fixture is destroyed.
  void TearDown() override { host::KeepTables(nullptr); }

 private:
  // Value-initialised, so the tables SetUp does not set stay null.
  HostTables tables_ = {};
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Fraction {
  double numerator;
  double denominator;
};

// Compares exactly, without a tolerance. Negative zero equals zero here, so the sign of a zero
// numerator is not checked, and a NaN result would fail against any expectation.
void ExpectTime(const TimeValue& actual, Fraction expected, const std::string& what) {
  EXPECT_EQ(actual.numerator, expected.numerator) << what;
  EXPECT_EQ(actual.denominator, expected.denominator) << what;
}

// The frame is the time multiplied by the rate with the fraction dropped: 1/60 at 30 is 0.5 and
// gives 0, -1/60 gives 0 as well and not -1, and 1001/1000 at 25 is 25.025 and gives 25. A rate of
// 0 gives frame 0.
TEST_F(TimeValueTest, FrameOfTimeTruncatesTowardZero) {
  struct Case {
    Fraction time;
    int32_t fps;
    int32_t frame;
  };
  const Case cases[] = {
      {{0, 1}, 30, 0},
      {{1, 60}, 30, 0},
      {{-1, 60}, 30, 0},
      {{-1, 30}, 30, -1},
      {{7, 2}, 24, 84},
      {{1001, 1000}, 25, 25},
      {{5, 1}, 0, 0},
      {{3, 2}, 30, 45},
      {{-7, 2}, 24, -84},
      // A quotient past the 32-bit range saturates; one that is not a number is frame 0.
      {{1e12, 1}, 30, INT32_MAX},
      {{-1e12, 1}, 30, INT32_MIN},
      {{1, 0.5}, 30, INT32_MAX},
      {{0, 0}, 30, 0},
      {{kNaN, 1}, 30, 0},
      {{kInfinity, 1}, 30, INT32_MAX},
      {{1, kInfinity}, 30, 0},
  };
  for (const Case& c : cases) {
    TimeValue time = {c.time.numerator, c.time.denominator};
    EXPECT_EQ(FrameOfTime(time, c.fps), c.frame)
        << c.time.numerator << "/" << c.time.denominator << " at " << c.fps;
  }
}

// Frame 10 at 25 shares the factor 5 and becomes 2/5. A rate of 0 yields denominator 1, so frame 7
// becomes 7/1. INT32_MAX at 7 has no common factor and stays as it is.
TEST_F(TimeValueTest, TimeOfFrameReducesWithTheSignOnTheNumerator) {
  struct Case {
    int32_t frame;
    int32_t fps;
    Fraction time;
  };
  const Case cases[] = {
      {45, 30, {3, 2}},
      {-30, 30, {-1, 1}},
      {0, 30, {0, 1}},
      {7, 0, {7, 1}},
      {10, 25, {2, 5}},
      {-10, 25, {-2, 5}},
      // The floating branch, at and beyond 2^31 - 128.
      {2147483530, 30, {214748353, 3}},
      {2147483640, 30, {71582788, 1}},
      {-2147483530, 30, {-214748353, 3}},
      {INT32_MIN, 1, {-2147483648.0, 1}},
      {INT32_MAX, 7, {2147483647.0, 7}},
  };
  for (const Case& c : cases) {
    ExpectTime(TimeOfFrame(c.frame, c.fps), c.time, std::to_string(c.frame) + " at " + std::to_string(c.fps));
  }
}

// Each part is rounded before reducing: 2.5/4 becomes 3/4, and a denominator of 0.4 becomes 1, not
// 0. A NaN or infinity in either part gives 0/1.
TEST_F(TimeValueTest, TimeFromFractionRoundsMagnitudesAndPlacesTheSign) {
  struct Case {
    Fraction in;
    Fraction out;
  };
  const Case cases[] = {
      {{3, -4}, {-3, 4}},  {{-3, -4}, {3, 4}},       {{2.5, 4}, {3, 4}},
      {{6, 0.4}, {6, 1}},  {{-0.0, 5}, {0, 1}},      {{6, 4}, {3, 2}},
      {{kNaN, 4}, {0, 1}}, {{4, kInfinity}, {0, 1}}, {{-kInfinity, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    ExpectTime(TimeFromFraction(c.in.numerator, c.in.denominator), c.out,
               std::to_string(c.in.numerator) + "/" + std::to_string(c.in.denominator));
  }
}

// Seconds become a count of thousandths that is then reduced: 1.5 is 1500/1000, so 3/2, while
// 0.0004 is 0.4 thousandths and rounds to 0. The numerator for 2e15 seconds is held at 1e15, with
// the sign kept for the negative case.
TEST_F(TimeValueTest, TimeFromSecondsKeepsMilliseconds) {
  struct Case {
    double seconds;
    Fraction out;
  };
  const Case cases[] = {
      {0.0, {0, 1}},       {1.5, {3, 2}},      {0.0004, {0, 1}}, {2e15, {1e15, 1}},
      {-2e15, {-1e15, 1}}, {0.001, {1, 1000}}, {kNaN, {0, 1}},   {kInfinity, {0, 1}},
  };
  for (const Case& c : cases) ExpectTime(TimeFromSeconds(c.seconds), c.out, std::to_string(c.seconds));
}

// Differs from TimeFromFraction in two ways: a negative denominator keeps its sign, so 6/-4
// becomes 3/-2, and a denominator below one zeroes the time, so 5/0.5 becomes 0/1.
TEST_F(TimeValueTest, NormalizeTimeReducesOrZeroes) {
  struct Case {
    Fraction in;
    Fraction out;
  };
  const Case cases[] = {
      {{6, 4}, {3, 2}},
      {{-6, 4}, {-3, 2}},
      {{0.0005, 7}, {0, 1}},
      {{5, 0.5}, {0, 1}},
      {{6, -4}, {3, -2}},
      {{kNaN, 1}, {0, 1}},
      {{1, kInfinity}, {0, 1}},
      // Floating Euclid on large magnitudes reduces like exact arithmetic.
      {{4294967296.0, 2147483648.0}, {2, 1}},
      // Above 1e18 both fields are scaled down first.
      {{4e18, 2e18}, {2, 1}},
  };
  for (const Case& c : cases) {
    // NormalizeTime changes its argument in place, so it gets a copy of the case.
    TimeValue t = {c.in.numerator, c.in.denominator};
    NormalizeTime(t);
    ExpectTime(t, c.out, std::to_string(c.in.numerator) + "/" + std::to_string(c.in.denominator));
  }
}

TEST_F(TimeValueTest, ADenominatorRoundingBelowOneRecordsTheCheck) {
  // An ordinary fraction must leave the log empty, so that the single entry counted below comes
  // from the rate of 0.
  TimeFromFraction(3, 4);
  EXPECT_TRUE(critical_entries.empty());
  TimeOfFrame(7, 0);
  // Stops the test on a wrong count, since the lines below index the first entry.
  ASSERT_EQ(critical_entries.size(), 1u);
  EXPECT_EQ(critical_entries[0].text, "Stop");
  // The place as the host shows it: a file of the project, none of the build machine's folders.
  EXPECT_FALSE(critical_entries[0].file.empty());
  EXPECT_FALSE(std::filesystem::path(critical_entries[0].file).is_absolute()) << critical_entries[0].file;
}

// Against exact integer arithmetic: the reduced fraction frame/rate, and the
// truncated quotient of a time at a rate, including the 32-bit edges.
TEST_F(TimeValueTest, AgreesWithExactArithmetic) {
  // Fixed, and printed with a failure, so that a failing round can be repeated.
  const uint32_t seed = 20261218;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> any_frame(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> edge_offset(0, 4000);
  std::uniform_int_distribution<int32_t> rate(1, 5000);
  std::uniform_int_distribution<int32_t> numerator(-2000000, 2000000);
  std::uniform_int_distribution<int32_t> denominator(1, 1 << 20);
  for (int i = 0; i < 200000; ++i) {
    int32_t frame = any_frame(random);
    // A quarter of the rounds each go to the upper edge, the lower edge and moderate frames, and
    // the rest keep the full range. Offsets up to 4000 reach both sides of 2^31 - 128, where
    // TimeOfFrame changes to its floating branch.
    if (i % 4 == 1) frame = INT32_MAX - edge_offset(random);
    if (i % 4 == 2) frame = INT32_MIN + edge_offset(random);
    if (i % 4 == 3) frame = numerator(random);
    int32_t fps = rate(random);
    // Widened to 64 bits because the magnitude of INT32_MIN does not fit in 32. For frame 0 the
    // divisor is fps itself, which gives 0/1.
    int64_t divisor = std::gcd(static_cast<int64_t>(frame), static_cast<int64_t>(fps));
    TimeValue time = TimeOfFrame(frame, fps);
    ASSERT_EQ(time.numerator, static_cast<double>(frame / divisor))
        << "seed " << seed << " frame " << frame << " fps " << fps;
    ASSERT_EQ(time.denominator, static_cast<double>(fps / divisor))
        << "seed " << seed << " frame " << frame << " fps " << fps;

    int64_t n = numerator(random);
    int64_t d = denominator(random);
    // The product is 64-bit and at most 5000 * 2000000 = 1e10 in magnitude, so it cannot overflow.
    // Integer division truncates toward zero, as FrameOfTime must.
    int64_t exact = (fps * n) / d;
    // A quotient such as 1e10 / 1 lies past the 32-bit range and is expected to saturate.
    int32_t expected = static_cast<int32_t>(std::clamp<int64_t>(exact, INT32_MIN, INT32_MAX));
    TimeValue pair = {static_cast<double>(n), static_cast<double>(d)};
    ASSERT_EQ(FrameOfTime(pair, fps), expected)
        << "seed " << seed << " time " << n << "/" << d << " fps " << fps;
  }
  // Rates start at 1 here, so no round may have set off the denominator check.
  EXPECT_TRUE(critical_entries.empty());
}

}  // namespace

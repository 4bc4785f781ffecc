/*
 * Converts between the host's rational times and whole frame numbers, and reads the time and rate
 * those conversions need from a document. ReadCurrentFrame makes both reads and hands the results
 * to FrameOfTime. TimeOfFrame goes the other way through TimeFromFraction, which, like
 * TimeFromSeconds, leaves the final reduction to NormalizeTime.
 */
#include "source/time_value.h"

#include "host/consistency_check.h"
#include "host/node.h"

extern "C" double floor(double value);
extern "C" double fmod(double dividend, double divisor);

namespace {

// Magnitudes from here on take the floating Euclid: 2^31 - 128, the largest
// single-precision value below 2^31, not INT32_MAX.
constexpr double kIntegerEuclidLimit = 2147483520.0;
constexpr double kSmallestMagnitude = 0.001;
constexpr double kSecondsLimit = 1e15;
constexpr double kFloatingEuclidScale = 1e18;

bool IsFinite(double value) {
  // An infinity or a NaN minus itself is NaN, which compares unequal to 0.
  return value - value == 0.0;
}
double Magnitude(double value) {
  return value < 0.0 ? -value : value;
}

}  // namespace

bool ReadDocumentTime(HostNode* document, const HostParamId* id, HostValue* value, TimeValue* time) {
  *time = TimeValue{0.0, 1.0};
  if (!host::GetParameter(document, id, value)) return false;
  *time = *host::Tables()->values->get_time(value);
  return true;
}

bool ReadFrameRate(HostNode* document, const HostParamId* id, HostValue* value, int32_t* rate) {
  *rate = 0;
  if (!host::GetParameter(document, id, value)) return false;
  *rate = host::Tables()->values->get_int32(value);
  return true;
}

bool ReadCurrentFrame(HostNode* document, const HostParamId* time_id, const HostParamId* rate_id,
                      HostValue* value, int32_t* frame) {
  *frame = 0;
  TimeValue time;
  int32_t rate;
  // Both reads go through the one value: the time is copied out before the rate read reuses it.
  if (!ReadDocumentTime(document, time_id, value, &time) || !ReadFrameRate(document, rate_id, value, &rate))
    return false;
  *frame = FrameOfTime(time, rate);
  return true;
}

bool ReadCurrentFrame(HostNode* document, int32_t* frame) {
  host::ParamId time(HOST_DOC_CURRENT_TIME);
  host::ParamId rate(HOST_DOC_FRAME_RATE);
  host::Value value = host::Value::Empty();
  return ReadCurrentFrame(document, time.Handle(), rate.Handle(), value.Handle(), frame);
}

int32_t FrameOfTime(const TimeValue& time, int32_t fps) {
  // Time -1/2 at 25 fps gives -25 / 2 = -12.5, which the cast below turns into frame -12, not -13.
  double x = floor(static_cast<double>(fps) * time.numerator);
  double y = floor(time.denominator);
  double quotient = x / y;
  if (quotient != quotient) return 0;
  if (quotient >= 2147483648.0) return INT32_MAX;
  // Truncation still brings -2147483648.5 to INT32_MIN, so this limit lies one whole number lower;
  // casting a quotient past it would be undefined.
  if (quotient <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(quotient);
}

TimeValue TimeFromFraction(double numerator, double denominator) {
  if (!IsFinite(numerator) || !IsFinite(denominator)) return TimeValue{0.0, 1.0};
  bool negative = (numerator >= 0.0) != (denominator >= 0.0);
  // Rounding the magnitudes keeps both signs symmetric: 2.5 becomes 3 and -2.5 becomes -3.
  TimeValue t = {floor(Magnitude(numerator) + 0.5), floor(Magnitude(denominator) + 0.5)};
  HOST_CHECK(t.denominator >= 1.0);
  // With a denominator of 0, NormalizeTime would discard the numerator too; this way 5/0 ends as
  // 5/1.
  if (t.denominator < 1.0) t.denominator = 1.0;
  if (negative) t.numerator = -t.numerator;
  NormalizeTime(t);
  return t;
}

TimeValue TimeFromSeconds(double seconds) {
  if (!IsFinite(seconds)) return TimeValue{0.0, 1.0};
  // At this limit the milliseconds reach 1e18, the largest magnitude NormalizeTime takes without
  // scaling.
  if (seconds > kSecondsLimit) seconds = kSecondsLimit;
  if (seconds < -kSecondsLimit) seconds = -kSecondsLimit;
  TimeValue t = {floor(seconds * 1000.0 + 0.5), 1000.0};
  NormalizeTime(t);
  return t;
}

TimeValue TimeOfFrame(int32_t frame, int32_t fps) {
  return TimeFromFraction(static_cast<double>(frame), static_cast<double>(fps));
}

void NormalizeTime(TimeValue& time) {
  if (!IsFinite(time.numerator) || !IsFinite(time.denominator)) {
    time = TimeValue{0.0, 1.0};
    return;
  }
  double a = Magnitude(time.numerator);
  double b = Magnitude(time.denominator);
  if (a < kSmallestMagnitude || b < kSmallestMagnitude) {
    time = TimeValue{0.0, 1.0};
    return;
  }
  if (a < kIntegerEuclidLimit && b < kIntegerEuclidLimit) {
    int32_t big = static_cast<int32_t>(a);
    int32_t small = static_cast<int32_t>(b);
    // A denominator such as 0.5 passes the check above but truncates to 0, which the remainder
    // below can't divide by.
    if (small == 0) {
      time = TimeValue{0.0, 1.0};
      return;
    }
    // For 10/25 the pair goes (10, 25), (25, 10), (10, 5); small ends as the divisor 5 and the
    // time becomes 2/5.
    while (big % small != 0) {
      int32_t rest = big % small;
      big = small;
      small = rest;
    }
    time.numerator /= small;
    time.denominator /= small;
    return;
  }
  double scale = kFloatingEuclidScale / (a > b ? a : b);
  if (scale < 1.0) {
    time.numerator *= scale;
    time.denominator *= scale;
    a *= scale;
    b *= scale;
  }
  if (b < 1.0) {
    time.denominator = 1.0;
    b = 1.0;
  }
  for (;;) {
    double rest = fmod(a, b);
    a = b;
    // Scaled values need not be whole, so a remainder under 0.5 counts as none. This also keeps b
    // from ever reaching 0 in fmod.
    if (rest < 0.5) break;
    b = rest;
  }
  time.numerator /= a;
  time.denominator /= a;
}

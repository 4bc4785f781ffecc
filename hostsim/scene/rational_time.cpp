#include "hostsim/scene/rational_time.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace hostsim {

namespace {

// |x| as mantissa * 2^exponent with an integral mantissa below 2^53.
struct ExactMagnitude {
  uint64_t mantissa;
  int exponent;
};

ExactMagnitude Decompose(double value) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  return {static_cast<uint64_t>(std::ldexp(fraction, 53)), exponent - 53};
}

int BitLength(unsigned __int128 value) {
  const auto high = static_cast<uint64_t>(value >> 64);
  const auto low = static_cast<uint64_t>(value);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
}

// Compares |x1*y1| with |x2*y2| exactly; all four are finite and non-zero.
int CompareProductMagnitudes(double x1, double y1, double x2, double y2) {
  const ExactMagnitude a = Decompose(x1), b = Decompose(y1), c = Decompose(x2), d = Decompose(y2);
  unsigned __int128 left = static_cast<unsigned __int128>(a.mantissa) * b.mantissa;
  unsigned __int128 right = static_cast<unsigned __int128>(c.mantissa) * d.mantissa;
  int left_exponent = a.exponent + b.exponent;
  int right_exponent = c.exponent + d.exponent;
  const int left_top = BitLength(left) + left_exponent;
  const int right_top = BitLength(right) + right_exponent;
  if (left_top != right_top) return left_top < right_top ? -1 : 1;
  // Same leading bit position: the one with the larger exponent has fewer bits
  // and shifts left into the other's range without overflow.
  if (left_exponent > right_exponent) {
    left <<= (left_exponent - right_exponent);
  } else {
    right <<= (right_exponent - left_exponent);
  }
  return left < right ? -1 : (left > right ? 1 : 0);
}

int Sign(double value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// x as an integer when it is a whole number below 2^62 in magnitude, where
// the product of two fits a 128-bit integer.
bool AsInteger(double value, int64_t* integer) {
  if (!(value > -0x1p62 && value < 0x1p62)) return false;
  *integer = static_cast<int64_t>(value);
  return static_cast<double>(*integer) == value;
}

template <typename T>
int Compare(T left, T right) {
  return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace

int CompareTimes(const HostTime& left, const HostTime& right) {
  const double parts[] = {left.numerator, left.denominator, right.numerator, right.denominator};
  for (const double part : parts) {
    if (!std::isfinite(part) || part == 0.0) {
      const double l = left.numerator / left.denominator, r = right.numerator / right.denominator;
      return l < r ? -1 : (l > r ? 1 : 0);
    }
  }
  // Times in one frame rate share their denominator: the numerators decide, exactly.
  if (left.denominator == right.denominator && left.denominator > 0) {
    return Compare(left.numerator, right.numerator);
  }
  // Whole numbers, as the host's times are: a*d against c*b in 128 bits,
  // the sides swapped for each negative denominator.
  int64_t a, b, c, d;
  if (AsInteger(left.numerator, &a) && AsInteger(left.denominator, &b) && AsInteger(right.numerator, &c) &&
      AsInteger(right.denominator, &d)) {
    const int order = Compare(static_cast<__int128>(a) * d, static_cast<__int128>(c) * b);
    return (b < 0) != (d < 0) ? -order : order;
  }
  // Sign of a/b - c/d is the sign of (a*d - c*b) * b*d.
  const int left_sign = Sign(left.numerator) * Sign(right.denominator);   // sign of a*d
  const int right_sign = Sign(right.numerator) * Sign(left.denominator);  // sign of c*b
  int difference_sign;
  if (left_sign != right_sign) {
    difference_sign = left_sign > right_sign ? 1 : -1;
  } else {
    const int magnitude =
        CompareProductMagnitudes(left.numerator, right.denominator, right.numerator, left.denominator);
    difference_sign = left_sign * magnitude;
  }
  return difference_sign * Sign(left.denominator) * Sign(right.denominator);
}

HostTime ReducedTime(const HostTime& time) {
  int64_t numerator, denominator;
  if (!AsInteger(time.numerator, &numerator) || !AsInteger(time.denominator, &denominator) ||
      denominator == 0) {
    return time;
  }
  const int64_t divisor = std::gcd(numerator, denominator);
  return {static_cast<double>(numerator / divisor), static_cast<double>(denominator / divisor)};
}

}  // namespace hostsim

#include "hostsim/cli/key_times.h"

#include <cmath>

#include "hostsim/cli/script_values.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

// Frames beyond this are not named: their numbers would not fit in 64 bits.
constexpr double kLargestFrame = 9.0e18;

// The frame as a double; nothing without a positive rate or finite result.
std::optional<double> FrameOf(const HostTime& time, int32_t frame_rate) {
  if (frame_rate <= 0 || time.denominator == 0) return std::nullopt;
  const double frame = time.numerator * frame_rate / time.denominator;
  if (!std::isfinite(frame) || std::fabs(frame) >= kLargestFrame) return std::nullopt;
  return frame;
}

}  // namespace

std::optional<int64_t> WholeFrameOf(const HostTime& time, int32_t frame_rate) {
  const std::optional<double> frame = FrameOf(time, frame_rate);
  if (!frame || *frame != std::floor(*frame)) return std::nullopt;
  return static_cast<int64_t>(*frame);
}

std::string KeyTimeText(const HostTime& time, int32_t frame_rate) {
  std::string text = ReducedTimeText(time);
  const std::optional<double> frame = FrameOf(time, frame_rate);
  if (!frame) return text;
  const auto below = static_cast<int64_t>(std::floor(*frame));
  if (static_cast<double>(below) == *frame) return text + " (frame " + hostsim::IntegerText(below) + ")";
  return text + " (between frames " + hostsim::IntegerText(below) + " and " +
         hostsim::IntegerText(below + 1) + ")";
}

}  // namespace kestrove_cli

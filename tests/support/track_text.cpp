/*
 * Writes a track as its parameter id followed by time=value for each key, in the order the view
 * holds them.
 */
#include "tests/support/track_text.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace kestrove_test {

std::string NumberText(double value) {
  // Infinity equals its own floor, so the bound keeps it, and numbers too big for int64_t, out of
  // the cast. NaN fails the equality.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<int64_t>(value));
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string TrackText(const hostsim::TrackView& track) {
  std::string text = std::to_string(track.parameter_id) + ":";
  for (const hostsim::KeyView& key : track.keys) {
    text += " " + NumberText(key.time.numerator) + "/" + NumberText(key.time.denominator) + "=" +
            (key.has_value ? std::to_string(key.value) : "?");
  }
  return text;
}

}  // namespace kestrove_test

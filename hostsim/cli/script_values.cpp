/*
 * Turns the words of a script line into numbers, frame ranges and times, and writes such values
 * back as text. Text reaches std::from_chars through ParseWholeNumber or ParseReal, and both
 * accept it only when the whole of it was used up. A parser returns none on success and otherwise
 * a phrase that reads on after "expected", so callers pass the error up unchanged. The drop-down
 * functions work from the entries of the description: ParseEntry takes in a label or number, and
 * OutsideEntries reports a number that no entry has.
 */
#include "hostsim/cli/script_values.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <vector>

#include "hostsim/cli/closest_name.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The end check refuses trailing text such as "7x". from_chars also reads "inf" and "nan" as
// numbers, which is why isfinite is asked as well.
bool ParseReal(std::string_view text, double* value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}

// Whole numbers a 64-bit integer holds exactly.
bool AsWhole(double value, int64_t* whole) {
  // The bound lies just below 2^63 (about 9.22e18), so the cast cannot overflow. NaN fails the
  // first test, since it differs from itself, and infinity fails the second.
  if (value != std::floor(value) || std::fabs(value) >= 9.2e18) return false;
  *whole = static_cast<int64_t>(value);
  return true;
}

}  // namespace

ActionError ParseWholeNumber(std::string_view text, std::string_view what, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, *value);
  // Tested before the general failure so that 3000000000 is answered with the range and "abc" with
  // the kind of value wanted.
  if (result.ec == std::errc::result_out_of_range)
    return "a whole number from -2147483648 to 2147483647 for " + std::string(what) + ", got " + Quoted(text);
  // For "12x" from_chars stops at the x with 12 already stored, so value may have changed although
  // an error is returned.
  if (result.ec != std::errc() || result.ptr != end)
    return "a whole number for " + std::string(what) + ", got " + Quoted(text);
  return std::nullopt;
}

ActionError ParseFrameRange(std::string_view first_text, std::string_view last_text, int32_t* first,
                            int32_t* last) {
  if (ActionError error = ParseWholeNumber(first_text, "FIRST", first)) return error;
  if (ActionError error = ParseWholeNumber(last_text, "LAST", last)) return error;
  if (*last < *first)
    return "LAST at or after FIRST, got " + std::string(last_text) + " before " + std::string(first_text);
  // Both ends count: 0 to 0 is 1 frame, and 0 to 999999 just fits the limit. Widening before the
  // subtraction matters, because the full 32-bit range gives 4294967296 frames.
  const int64_t frames = int64_t{*last} - *first + 1;
  if (frames > kMostFramesPerLine)
    return "at most " + std::to_string(kMostFramesPerLine) + " frames from FIRST to LAST, got " +
           std::to_string(frames) + " (" + std::string(first_text) + " to " + std::string(last_text) + ")";
  return std::nullopt;
}

ActionError ParseFraction(std::string_view text, std::string_view what, HostTime* time) {
  // Without a slash, find gives npos and substr takes the whole text as numerator, so "3" becomes
  // 3 over 1. "7/" leaves an empty denominator and "7/2/3" leaves "2/3"; ParseReal refuses both.
  const size_t slash = text.find('/');
  const std::string_view numerator = text.substr(0, slash);
  const std::string_view denominator = slash == std::string_view::npos ? "1" : text.substr(slash + 1);
  if (!ParseReal(numerator, &time->numerator) || !ParseReal(denominator, &time->denominator))
    return "a fraction such as 7/2 for " + std::string(what) + ", got " + Quoted(text);
  // A denominator of 0 is no time at all; a sign goes on the numerator.
  if (time->denominator < 1)
    return "a denominator of at least 1 for " + std::string(what) + ", got " + Quoted(text);
  return std::nullopt;
}

std::string ReducedTimeText(const HostTime& time) {
  int64_t numerator = 0;
  int64_t denominator = 0;
  // A part with decimals, such as 0.5, cannot be reduced with gcd, so such a pair is shown as
  // stored.
  if (!AsWhole(time.numerator, &numerator) || !AsWhole(time.denominator, &denominator) || denominator == 0)
    return hostsim::TimeText(time);
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // The denominator is not 0 here, so the divisor is at least 1: 6/4 has divisor 2 and gives 3/2,
  // while 0/5 has divisor 5 and gives 0/1.
  const int64_t divisor = std::gcd(numerator, denominator);
  return hostsim::IntegerText(numerator / divisor) + "/" + hostsim::IntegerText(denominator / divisor);
}

std::string EntriesText(const hostsim::DescriptionParameter& drop_down) {
  std::string text;
  for (const auto& [value, label] : drop_down.entries)
    text += (text.empty() ? "" : ", ") + std::to_string(value) + " " + label;
  return text;
}

ActionError ParseEntry(std::string_view text, const hostsim::DescriptionParameter& drop_down,
                       int32_t* value) {
  // The empty test comes first because front() needs a character. A number is taken without
  // looking at the entries; OutsideEntries is what tells of one that matches none.
  if (!text.empty() && (text.front() == '-' || (text.front() >= '0' && text.front() <= '9')))
    return ParseWholeNumber(text, "VALUE", value);
  std::vector<std::string> labels;
  for (const auto& [entry, label] : drop_down.entries) {
    if (SameNameIgnoringCase(label, text)) {
      *value = entry;
      return std::nullopt;
    }
    labels.push_back(label);
  }
  return "an entry of " + drop_down.label + " for VALUE, by its label or number (" + EntriesText(drop_down) +
         "), got " + Quoted(text) + DidYouMean(ClosestNames(text, labels));
}

// A drop-down shows a value outside its entries as its first entry, and the
// tag reads it so: stored values of another version stay readable.
std::optional<std::string> OutsideEntries(const hostsim::DescriptionParameter& drop_down, int32_t value) {
  // The empty test also guards the begin() below, which needs at least one entry.
  if (drop_down.entries.empty() || drop_down.entries.contains(value)) return std::nullopt;
  return std::to_string(value) + " is not an entry of " + drop_down.label + " (" + EntriesText(drop_down) +
         "); the tag reads it as " + drop_down.entries.begin()->second;
}

std::optional<std::string_view> KindSetRefuses(hostsim::ParameterKind kind) {
  switch (kind) {
    case hostsim::ParameterKind::kIncludeList:
      return "an include list: use include-set";
    case hostsim::ParameterKind::kButton:
      return "a button: use press";
    case hostsim::ParameterKind::kBoolean:
    case hostsim::ParameterKind::kInteger:
    case hostsim::ParameterKind::kCycle:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kestrove_cli

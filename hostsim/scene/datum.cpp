/*
 * Turns stored data into text, with `DatumText` choosing the form by the type held and passing
 * integers, reals and times on to the functions before it.
 */
#include "hostsim/scene/datum.h"

#include <charconv>

namespace hostsim {

std::string IntegerText(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion can't run out
  // of room. `to_chars` writes no terminator; `result.ptr` marks the end.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string RealText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string TimeText(const HostTime& time) {
  return RealText(time.numerator) + "/" + RealText(time.denominator);
}

std::string DatumText(const Datum& datum) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "-"; }
    std::string operator()(int32_t value) const { return IntegerText(value); }
    std::string operator()(double value) const { return RealText(value); }
    std::string operator()(const HostTime& value) const { return TimeText(value); }
    std::string operator()(const std::string& value) const {
      std::string quoted = "\"";
      for (const char c : value) {
        // Escaping both characters keeps the closing quote unambiguous: a"b becomes "a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
      }
      return quoted + "\"";
    }
  };
  return std::visit(Visitor{}, datum);
}

}  // namespace hostsim

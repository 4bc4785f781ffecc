// A piece of data as the host stores it: in containers, parameters, values and
// keys. Each has one text form shared by effects, the panel and the CLI.
#ifndef KESTROVE_HOSTSIM_DATUM_H
#define KESTROVE_HOSTSIM_DATUM_H

#include <cstdint>
#include <string>
#include <variant>

#include "host/abi/tables.h"

namespace hostsim {

using Datum = std::variant<std::monostate, int32_t, double, HostTime, std::string>;

// The host's one text form for an integer: plain decimal, '-' for negatives.
std::string IntegerText(int64_t value);
// Shortest text that reads back as the same double, such as "0.5" or "3".
std::string RealText(double value);
// "numerator/denominator", each as RealText: the pair exactly as stored.
std::string TimeText(const HostTime& time);
// Integers and reals as their text, times as TimeText, strings quoted, nothing as "-".
std::string DatumText(const Datum& datum);

}  // namespace hostsim

#endif

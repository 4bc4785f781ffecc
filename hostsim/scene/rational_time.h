// Exact ordering of the host's rational times. Keys sort by it, and the
// animation finds the key in force with it, so it must not round.
#ifndef KESTROVE_HOSTSIM_RATIONAL_TIME_H
#define KESTROVE_HOSTSIM_RATIONAL_TIME_H

#include "host/abi/tables.h"

namespace hostsim {

// -1, 0 or 1 as a/b is below, equal to or above c/d, compared as exact
// rationals (a*d against c*b without rounding). Pairs with a zero or
// non-finite part compare by their quotient in double precision.
int CompareTimes(const HostTime& left, const HostTime& right);

// time with numerator and denominator divided by their greatest common
// divisor when both are whole numbers (the sign stays where it is); any
// other time as it is.
HostTime ReducedTime(const HostTime& time);

}  // namespace hostsim

#endif

// An object's animation tracks as short text, so that a test compares keys
// with one expectation.
#ifndef KESTROVE_TESTS_SUPPORT_TRACK_TEXT_H
#define KESTROVE_TESTS_SUPPORT_TRACK_TEXT_H

#include <string>

#include "hostsim/host.h"

namespace kestrove_test {

// A whole number without a fraction ("25"), any other as the stream writes it.
std::string NumberText(double value);

// "901: 0/1=0 2/5=1", keys in time order; a key without a value shows "=?".
std::string TrackText(const hostsim::TrackView& track);

}  // namespace kestrove_test

#endif

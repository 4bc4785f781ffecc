// A check of the writes the tag makes to an object's visibility.
#ifndef KESTROVE_TESTS_SUPPORT_MODE_WRITES_H
#define KESTROVE_TESTS_SUPPORT_MODE_WRITES_H

#include "hostsim/host.h"

namespace kestrove_test {

// Every parameter write the plug-in made is one of pairs: the editor mode,
// then the render mode of the same object, each an integer mode value.
void ExpectModeWritesInPairs(const hostsim::Host& host);

}  // namespace kestrove_test

#endif

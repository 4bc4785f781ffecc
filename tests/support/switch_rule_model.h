// The switch rule as the tests state it, written apart from the plug-in's
// own: an object takes the start state and is switched at every listed frame
// at or below the frame shown.
#ifndef KESTROVE_TESTS_SUPPORT_SWITCH_RULE_MODEL_H
#define KESTROVE_TESTS_SUPPORT_SWITCH_RULE_MODEL_H

#include <algorithm>
#include <cstdint>

#include "host/abi/ids.h"

namespace kestrove_test {

// The mode after that many switches from the start state.
inline int32_t ModeAfterSwitches(int64_t switches, int32_t start_hidden) {
  return (switches + start_hidden) % 2 != 0 ? HOST_SHOW_OFF : HOST_SHOW_ON;
}

// The mode at the frame listed at position (from 0) of the ascending list.
inline int32_t ModeAtPosition(size_t position, int32_t start_hidden) {
  return ModeAfterSwitches(static_cast<int64_t>(position) + 1, start_hidden);
}

// The mode at frame for distinct listed frames in any order.
template <typename Frames>
int32_t RuleMode(const Frames& listed, int32_t start_hidden, int64_t frame) {
  const auto at_or_below =
      std::count_if(listed.begin(), listed.end(), [frame](auto f) { return f <= frame; });
  return ModeAfterSwitches(at_or_below, start_hidden);
}

}  // namespace kestrove_test

#endif

/*
 * Reads the host's effect log, keeps the writes made by the set-parameter route in log order, and
 * checks them two at a time for id, mode and shared node. A log without such writes passes.
 */
#include "tests/support/mode_writes.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace kestrove_test {

namespace {

void ExpectMode(const hostsim::ParameterWrite& write, int32_t parameter, size_t index) {
  EXPECT_EQ(write.id, parameter) << "write " << index;
  const int32_t* mode = std::get_if<int32_t>(&write.value);
  // A failure here leaves only this helper, before the null pointer is read; the caller goes on
  // with its loop.
  ASSERT_NE(mode, nullptr) << "write " << index << " is no integer";
  EXPECT_TRUE(*mode >= HOST_SHOW_ON && *mode <= HOST_SHOW_DEFAULT) << "write " << index << ": " << *mode;
}

}  // namespace

void ExpectModeWritesInPairs(const hostsim::Host& host) {
  std::vector<hostsim::ParameterWrite> writes;
  for (const hostsim::ParameterWrite& write : host.effects().Of<hostsim::ParameterWrite>()) {
    if (write.route == hostsim::WriteRoute::kSetParameter) writes.push_back(write);
  }
  // With an odd count, writes[i + 1] would run past the end.
  ASSERT_EQ(writes.size() % 2, 0u);
  for (size_t i = 0; i < writes.size(); i += 2) {
    ExpectMode(writes[i], HOST_OBJECT_SHOW_IN_EDITOR, i);
    ExpectMode(writes[i + 1], HOST_OBJECT_SHOW_IN_RENDER, i + 1);
    EXPECT_EQ(writes[i].node, writes[i + 1].node) << "write " << i;
  }
}

}  // namespace kestrove_test

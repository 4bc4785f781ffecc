// Loading, starting and ending the plug-in through its entry point, the
// registration of the tag type, and the life of a tag instance.
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>

#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

using hostsim::EffectKind;

class StartupTest : public PluginHostTest {};

TEST_F(StartupTest, EntryPointAnswersEachAction) {
  ASSERT_TRUE(OpenAndLoad());
  struct Case {
    int32_t action;
    int32_t answer;
  };
  for (Case c : {Case{HOST_ACTION_QUERY, 5}, Case{0, -1}, Case{5, -1}, Case{7, -1}, Case{-1, -1}}) {
    EXPECT_EQ(host().CallEntry(c.action), c.answer) << "action " << c.action;
  }
  EXPECT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_NONE), HOST_ANSWER_TRUE);
  EXPECT_EQ(host().PluginMessage(2), HOST_ANSWER_UNKNOWN);
  EXPECT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  EXPECT_EQ(host().Start(), HOST_ANSWER_TRUE);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Kestrove initialized."});
  EXPECT_EQ(host().End(), HOST_ANSWER_TRUE);
}

}  // namespace
}  // namespace kestrove_test

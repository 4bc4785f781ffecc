// The table block as a host of another interface release may hand it over:
// the plug-in reads no table shorter than the one it was built with.
#include <string>

#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

class ShortTableTest : public PluginHostTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShortTableTest, LoadIsRefusedAndTheHostCallsNoMore) {
  hostsim::HostOptions options;
  options.short_table = GetParam();
  EXPECT_FALSE(OpenAndLoad(options));
  EXPECT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_UNKNOWN);
  EXPECT_EQ(host().Start(), HOST_ANSWER_UNKNOWN);
  EXPECT_TRUE(host().Plugins().empty());
  EXPECT_TRUE(ConsoleLines().empty());
  EXPECT_EQ(host().allocator().LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryTable, ShortTableTest,
                         ::testing::Values("block", "memory", "strings", "filenames", "console",
                                           "diagnostics", "containers", "nodes", "values", "libraries",
                                           "bitmaps", "resources", "registry", "animation", "streams"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(ShortTableTest, WholeTablesLoad) {
  StartScene();
  EvaluateAt(0);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Kestrove initialized."});
}

}  // namespace
}  // namespace kestrove_test

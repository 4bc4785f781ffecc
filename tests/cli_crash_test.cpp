// A plug-in library that crashes is reported, not silent: one line on
// standard error naming the library, the signal, where in the library, the
// action and its line; what standard output held is kept; exit status 3.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/host_program.h"

namespace kestrove_test {
namespace {

struct Crash {
  const char* place;  // KESTROVE_CRASH
  const char* signal;
  const char* action;
  int line;
};

void PrintTo(const Crash& crash, std::ostream* out) {
  *out << crash.place;
}

class CrashingLibraryTest : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashingLibraryTest, IsReportedWithItsLineAndStatus) {
  const Crash& crash = GetParam();
  setenv("KESTROVE_CRASH", crash.place, 1);
  const HostRun run = RunHost("-", "load " + ScriptQuote(CRASHING_PLUGIN) +
                                       "\nmessage 1\nstart\ndocument Scene\nobject Cube\ntag crash Cube\n"
                                       "evaluate\nobjects\n");
  unsetenv("KESTROVE_CRASH");
  EXPECT_EQ(run.status, 3) << run.err;
  const std::string prefix =
      std::string("kestrove host: ") + CRASHING_PLUGIN + " crashed (" + crash.signal + " at 0x";
  EXPECT_EQ(run.err.find(prefix), 0u) << run.err;
  EXPECT_NE(run.err.find(" into segment "), std::string::npos) << run.err;
  const std::string during =
      std::string(") during ") + crash.action + " on line " + std::to_string(crash.line) + "\n";
  EXPECT_TRUE(run.err.ends_with(during)) << run.err;
  // Every line shown before the crash is there, and none after it.
  EXPECT_NE(run.out.find(crash.line == 1 ? "" : "> tag crash Cube"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("objects"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Libraries, CrashingLibraryTest,
                         ::testing::Values(Crash{"load", "SIGSEGV", "load", 1},
                                           Crash{"execute", "SIGSEGV", "evaluate", 7},
                                           Crash{"abort", "SIGABRT", "evaluate", 7}),
                         [](const auto& info) { return std::string(info.param.place); });

}  // namespace
}  // namespace kestrove_test

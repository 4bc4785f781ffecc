// Runs actions line by line against a session, then shuts the host down as it
// quits and reports what was left.
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_RUNNER_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_RUNNER_H

#include <istream>
#include <ostream>
#include <string>

#include "hostsim/cli/script_session.h"

namespace kestrove_cli {

struct RunSettings {
  // A script stops at its first bad line; a person at a prompt goes on.
  bool stop_at_first_error = true;
  // Shown on the error stream before each line is read; empty for none.
  std::string prompt;
};

// Answers the exit status: 0 for a clean run, 1 when a line stopped the run,
// or the end report found a breach or something left behind.
int RunActions(std::istream& input, ScriptSession& session, std::ostream& out, std::ostream& errors,
               const RunSettings& settings);

}  // namespace kestrove_cli

#endif

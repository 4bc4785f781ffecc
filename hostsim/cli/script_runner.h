// Runs actions line by line against a session, then shuts the host down as it
// quits and reports what was left.
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_RUNNER_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_RUNNER_H

#include <ostream>

#include "hostsim/cli/line_source.h"
#include "hostsim/cli/script_session.h"

namespace kestrove_cli {

// Answers the exit status: 0 for a clean run, 1 when a line stopped the run,
// or the end report found a breach or something left behind. The first bad
// line stops the run, unless the lines come from a person, who may type again.
int RunActions(LineSource& lines, ScriptSession& session, std::ostream& out, std::ostream& errors);

}  // namespace kestrove_cli

#endif

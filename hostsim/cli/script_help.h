// Help texts made from the action table, so every action is listed as it is.
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_HELP_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_HELP_H

#include <string>

#include "hostsim/cli/script_actions.h"

namespace kestrove_cli {

// How to call the program, then every action.
std::string UsageHelp();
// Every action with its syntax, what it does and an example.
std::string ActionsHelp();
std::string ActionHelp(const ScriptAction& action);

}  // namespace kestrove_cli

#endif

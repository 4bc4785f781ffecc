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
// The names an action's PARAMETER or BUTTON takes: each symbol of the
// description with its panel label and kind, buttons only for BUTTON, and for
// an action that writes a VALUE only what holds one. Empty for an action that
// takes neither.
std::string ParameterNamesHelp(const ScriptAction& action, const hostsim::DescriptionResource& description);
// Whether the action takes a PARAMETER or a BUTTON.
bool TakesParameterNames(const ScriptAction& action);

}  // namespace kestrove_cli

#endif

// The actions a script line can name. Each is one entry of the table: its
// name, its arguments as help shows them, an example, what it does, and the
// handler that runs it. Adding an action is adding an entry (and its handler).
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_ACTIONS_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_ACTIONS_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/cli/script_session.h"
#include "hostsim/cli/script_values.h"

namespace kestrove_cli {

using ActionArguments = std::vector<std::string>;
// Runs with as many arguments as the syntax allows (checked before); answers
// what was expected when the action cannot run.
using ActionHandler = ActionError (*)(ScriptSession& session, const ActionArguments& arguments);

struct ScriptAction {
  std::string_view name;
  // NAME is required, [NAME] optional, NAME... takes any number (at least one),
  // [NAME...] any number including none.
  std::string_view syntax;
  std::string_view example;
  std::string_view summary;
  ActionHandler handler;
  // Runs once the host has shut down (a run has one host session).
  bool runs_after_shutdown = false;
};

std::span<const ScriptAction> ScriptActions();
const ScriptAction* FindScriptAction(std::string_view name);
std::vector<std::string> ScriptActionNames();

// Checks the count of arguments against the syntax. Errors say what was expected;
// the runner puts "expected" before them.
ActionError CheckArgumentCount(const ScriptAction& action, const ActionArguments& arguments);

}  // namespace kestrove_cli

#endif

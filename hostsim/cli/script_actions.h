// The actions a script line can name. Each is one entry of the table: its
// name, its arguments as help shows them, an example, what it does, and the
// handler that runs it. Adding an action is adding an entry (and its handler).
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_ACTIONS_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_ACTIONS_H

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/cli/script_session.h"
#include "hostsim/cli/script_values.h"

namespace kestrove_cli {

// The words of a line after its action, without the options its syntax names
// ("[--list SYMBOL]"), which are kept by name.
struct ActionArguments : std::vector<std::string> {
  using std::vector<std::string>::vector;
  // The value given to option name ("--list"); none when the line leaves it out.
  std::optional<std::string_view> Option(std::string_view name) const;

  std::map<std::string, std::string, std::less<>> options;
};

// Runs with as many arguments as the syntax allows (checked before); answers
// what was expected when the action cannot run.
using ActionHandler = ActionError (*)(ScriptSession& session, const ActionArguments& arguments);

struct ScriptAction {
  std::string_view name;
  // NAME is required, [NAME] optional, NAME... takes any number (at least one),
  // [NAME...] any number including none. Options come first: [--NAME VALUE]
  // is given as the word --NAME and its value, before the other arguments.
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

// Takes the options of the syntax out of words, each at most once, and checks the
// count of the others against it. Errors say what was expected; the runner puts
// "expected" before them.
ActionError ReadArguments(const ScriptAction& action, const std::vector<std::string>& words,
                          ActionArguments* arguments);

}  // namespace kestrove_cli

#endif

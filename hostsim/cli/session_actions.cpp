// Actions about the session rather than the host.
#include "hostsim/cli/action_handlers.h"
#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/script_help.h"

namespace kestrove_cli {

ActionError ShowHelp(ScriptSession& session, const ActionArguments& arguments) {
  if (arguments.empty()) {
    session.output().Text(ActionsHelp());
    return std::nullopt;
  }
  // Only the first argument is looked at; an unknown action fails with the nearest names.
  const ScriptAction* action = FindScriptAction(arguments[0]);
  if (action == nullptr)
    return "an action for ACTION, got '" + arguments[0] + "'" +
           DidYouMean(ClosestNames(arguments[0], ScriptActionNames()));
  std::string text = ActionHelp(*action);
  if (TakesParameterNames(*action)) {
    std::string why;
    // An unreadable description does not fail the help: the action's own text is still shown, with
    // the reason its names are missing.
    if (const std::optional<hostsim::DescriptionResource> description = session.NamesDescription(&why)) {
      text += ParameterNamesHelp(*action, *description);
    } else {
      text += "      Its names are the description's: " + why + ".\n";
    }
  }
  session.output().Text(text);
  return std::nullopt;
}

// Only raises a flag; the run ends when whoever feeds it lines looks at quit_requested.
ActionError Quit(ScriptSession& session, const ActionArguments&) {
  session.RequestQuit();
  return std::nullopt;
}

}  // namespace kestrove_cli

// The plug-in's entry point as the host calls it: load, plug-in messages,
// start, end, and the host quitting.
#include "hostsim/cli/action_handlers.h"

namespace kestrove_cli {

ActionError LoadPlugin(ScriptSession& session, const ActionArguments& arguments) {
  // Reopening the library would leave the tags made so far calling code that is gone.
  if (session.plugin_open()) return "no plug-in loaded yet (run 'shutdown' first to load again)";
  const std::filesystem::path path =
      arguments.empty() ? session.default_plugin() : std::filesystem::path(arguments[0]);
  if (ActionError error = session.OpenPlugin(path)) return error;
  session.ShowAnswer("load", session.host().Load());
  return std::nullopt;
}

ActionError SendPluginMessage(ScriptSession& session, const ActionArguments& arguments) {
  int32_t message = 0;
  if (ActionError error = ParseWholeNumber(arguments[0], "ID", &message)) return error;
  if (ActionError error = session.RequirePlugin()) return error;
  session.ShowAnswer("message " + arguments[0], session.host().PluginMessage(message));
  return std::nullopt;
}

ActionError StartPlugin(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  session.ShowAnswer("start", session.host().Start());
  return std::nullopt;
}

ActionError EndPlugin(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  session.ShowAnswer("end", session.host().End());
  return std::nullopt;
}

ActionError ShutdownHost(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  session.Shutdown();
  return std::nullopt;
}

}  // namespace kestrove_cli

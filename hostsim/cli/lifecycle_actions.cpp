// The plug-in's entry point as the host calls it: load, plug-in messages,
// start, end, and the host quitting.
#include "hostsim/cli/action_handlers.h"

namespace kestrove_cli {

namespace {

// What an effect of a start says of why it answered 0, as the host saw it: a
// broken rule or a refused registration; empty for any other effect.
std::string RefusalReason(const hostsim::Effect& effect) {
  if (const auto* breach = std::get_if<hostsim::Breach>(&effect)) return " (BREACH: " + breach->text + ")";
  const auto* registration = std::get_if<hostsim::Registration>(&effect);
  if (registration != nullptr && !registration->accepted)
    return " (registration refused: " + registration->reason + ")";
  return "";
}

// Opens the library of the arguments (this build's by default) and calls its
// load action; ANSWER is what it answered.
ActionError OpenAndLoad(ScriptSession& session, const ActionArguments& arguments, int32_t* answer) {
  // Reopening the library would leave the tags made so far calling code that is gone.
  if (session.plugin_open()) return "no plug-in loaded yet (a run loads it once)";
  const std::filesystem::path path =
      arguments.empty() ? session.default_plugin() : std::filesystem::path(arguments[0]);
  if (ActionError error = session.OpenPlugin(path)) return error;
  *answer = session.plugin().Load();
  session.ShowAnswer("load", *answer);
  return std::nullopt;
}

}  // namespace

ActionError LoadPlugin(ScriptSession& session, const ActionArguments& arguments) {
  int32_t answer = 0;
  return OpenAndLoad(session, arguments, &answer);
}

ActionError SendPluginMessage(ScriptSession& session, const ActionArguments& arguments) {
  int32_t message = 0;
  if (ActionError error = ParseWholeNumber(arguments[0], "ID", &message)) return error;
  if (ActionError error = session.RequirePlugin()) return error;
  session.ShowAnswer("message " + arguments[0], session.plugin().PluginMessage(message));
  return std::nullopt;
}

ActionError StartPlugin(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  int32_t answer = HOST_ANSWER_FALSE;
  std::string reason;
  session.WatchEffects(
      [&reason](const hostsim::Effect& effect) {
        if (reason.empty()) reason = RefusalReason(effect);
      },
      [&session, &answer] { answer = session.plugin().Start(); });
  session.ShowAnswer("start", answer);
  // A refusal the script did not set up is a failure of the run, not a result.
  if (answer != HOST_ANSWER_FALSE || session.refusal_asked()) return std::nullopt;
  return "a start that registers the tag type, since nothing in the script asked for a refusal, but it "
         "answered 0" +
         reason;
}

ActionError LaunchPlugin(ScriptSession& session, const ActionArguments& arguments) {
  int32_t answer = 0;
  if (ActionError error = OpenAndLoad(session, arguments, &answer)) return error;
  // The host goes on with a library only when its load answered yes.
  if (answer != HOST_ANSWER_TRUE) {
    if (session.refusal_asked()) return std::nullopt;
    return "a load that answers 1, since nothing in the script asked for a refusal, but it answered " +
           std::to_string(answer);
  }
  if (ActionError error = SendPluginMessage(session, {"1"})) return error;
  return StartPlugin(session, {});
}

ActionError EndPlugin(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  session.ShowAnswer("end", session.plugin().End());
  return std::nullopt;
}

ActionError ShutdownHost(ScriptSession& session, const ActionArguments&) {
  if (ActionError error = session.RequirePlugin()) return error;
  session.Shutdown();
  return std::nullopt;
}

}  // namespace kestrove_cli

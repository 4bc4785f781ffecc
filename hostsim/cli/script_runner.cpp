/*
 * Runs lines until the source ends, an action asks to quit, a bad line stops a script or the
 * output fails. A line goes through ParseScriptLine and then RunLine, and the error of either is
 * the text put after "expected" in the message. A run that gets to its end shuts down a plug-in
 * still open, and its exit status comes from the end report.
 */
#include "hostsim/cli/script_runner.h"

#include <exception>
#include <new>

#include "hostsim/abi/crash_report.h"
#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/printable_text.h"
#include "hostsim/cli/script_actions.h"
#include "hostsim/cli/script_parser.h"

namespace kestrove_cli {

namespace {

ActionError RunLine(const ScriptLine& line, ScriptSession& session) {
  const ScriptAction* action = FindScriptAction(line.action);
  if (action == nullptr)
    return "one of the actions that --help lists" +
           DidYouMean(ClosestNames(line.action, ScriptActionNames()));
  session.output().Action(line.number, line.text);
  hostsim::NoteAction(line.action, line.number);
  // The plug-in's library is gone and its registration stays with the host:
  // a second load or start could only half-work.
  if (session.shut_down() && !action->runs_after_shutdown)
    return "a running host, but it has shut down: a run has one host session, and only 'help' and 'quit' "
           "follow 'shutdown'";
  ActionError error;
  // Whatever an action throws ends as this line's error, never the program.
  try {
    ActionArguments arguments;
    error = ReadArguments(*action, line.arguments, &arguments);
    if (!error) error = action->handler(session, arguments);
  } catch (const std::bad_alloc&) {
    error = "to finish, but the host ran out of memory";
  } catch (const std::exception& failure) {
    error = std::string("to finish, but the host failed: ") + failure.what();
  }
  // Reached after a failure too, so what the host recorded up to then is shown before the error.
  session.ShowNewEffects();
  return error;
}

EndReport ReportOf(ScriptSession& session) {
  const hostsim::HostObservation& observed = session.observation();
  return {observed.allocator().LiveBlocks(), observed.LivePluginObjects(),
          observed.effects().Count<hostsim::Breach>()};
}

}  // namespace

int RunActions(LineSource& lines, ScriptSession& session, std::ostream& out, std::ostream& errors) {
  std::string text;
  int number = 0;
  while (!session.quit_requested()) {
    out.flush();
    // Output that cannot be written ends the run: no line runs unseen.
    if (!out || !errors) return 1;
    if (!lines.Next(&text)) break;
    // Blank and comment lines count too, so a message gives the line's place in the script.
    ++number;
    const ParsedLine parsed = ParseScriptLine(text, number);
    if (!parsed.line) continue;
    const ActionError error = parsed.error.empty() ? RunLine(*parsed.line, session) : parsed.error;
    if (!error) continue;
    session.output().Error(number, parsed.line->action, "expected " + *error);
    // Flushed before the error stream is written, so that the two keep their order when both go to
    // one terminal.
    out.flush();
    ErrorLine(errors, "line " + std::to_string(number) + ": " + parsed.line->action + ": expected " + *error);
    if (!lines.Interactive()) {
      session.output().Stopped(number);
      out.flush();
      return 1;
    }
  }
  // False once the script has run its own shutdown, so the host is not shut down a second time
  // here.
  if (session.plugin_open()) {
    session.output().Action(number, "shutdown (end of script)");
    session.Shutdown();
    session.ShowNewEffects();
  }
  const EndReport report = ReportOf(session);
  session.output().Report(report);
  out.flush();
  return report.Clean() ? 0 : 1;
}

}  // namespace kestrove_cli

#include "hostsim/cli/script_help.h"

#include <algorithm>

namespace kestrove_cli {

namespace {

std::string Usage(const ScriptAction& action) {
  return std::string(action.name) + (action.syntax.empty() ? "" : " ") + std::string(action.syntax);
}

size_t UsageWidth() {
  size_t width = 0;
  for (const ScriptAction& action : ScriptActions()) width = std::max(width, Usage(action).size());
  return width;
}

// Words of text in lines of at most 80 columns, each after indent.
std::string Wrapped(std::string_view text, size_t indent) {
  std::string lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && indent + line.size() + 1 + word.size() > 80) {
      lines += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  if (!line.empty()) lines += std::string(indent, ' ') + line + "\n";
  return lines;
}

// The usage with an example beside it, then what the action does.
std::string HelpLines(const ScriptAction& action, size_t width) {
  std::string usage = Usage(action);
  usage.resize(std::max(width, usage.size()), ' ');
  return "  " + usage + "  example: " + std::string(action.example) + "\n" + Wrapped(action.summary, 6);
}

}  // namespace

std::string UsageHelp() {
  return "usage: kestrove-host [--json] [--svg FILE] [SCRIPT | -]\n"
         "       kestrove-host --help | --version\n"
         "\n"
         "Runs a script of host actions against the plug-in and prints every effect the\n"
         "host saw, action by action, then what was left at the end.\n"
         "\n"
         "  SCRIPT   a file of actions, one per line; '#' starts a comment. The first\n"
         "           bad line stops the run with \"line N: ACTION: expected ...\".\n"
         "  -        read the actions from standard input (also when SCRIPT is left out).\n"
         "           At a terminal each line is prompted for, with line editing and\n"
         "           history (the arrow keys), a bad line is reported and the session\n"
         "           goes on; otherwise it runs like a script file.\n"
         "  --json   one JSON object per line instead of text.\n"
         "  --svg FILE, --svg=FILE  also draws the timeline of every play and render\n"
         "           as an SVG picture in FILE, one block per action, titled with its line.\n"
         "  -h, --help   this text.\n"
         "  -V, --version  the program's version.\n"
         "\n"
         "Exit status: 0 for a clean run; 1 when a line failed, the host recorded a\n"
         "lifecycle breach, or host blocks or host objects were left; 2 for bad\n"
         "command-line arguments.\n"
         "\n"
         "The plug-in's global data is read-only outside calls of its entry point: a\n"
         "hook that writes it stops the program at once, killed by SIGSEGV, with\n"
         "\"kestrove host: LIBRARY wrote to its global data at ADDRESS outside a call of\n"
         "its entry point\" on standard error. The action writable-globals, before\n"
         "load, leaves it writable.\n"
         "\n" +
         ActionsHelp();
}

std::string ActionsHelp() {
  std::string text = "Actions:\n";
  const size_t width = UsageWidth();
  for (const ScriptAction& action : ScriptActions()) text += HelpLines(action, width);
  return text + "\n" +
         Wrapped(
             "A line \"dirty NODE flags 64\" is the plug-in telling the host that NODE's description "
             "changed (64), so that a host redraws its panel and counts the scene as changed. The tag "
             "marks itself when a button changes its frame list, and when it takes a start state in: "
             "at its first evaluation, so during a play too, and in a render once per slice, on the "
             "slice's fresh copy.",
             0);
}

std::string ActionHelp(const ScriptAction& action) {
  return HelpLines(action, Usage(action).size());
}

}  // namespace kestrove_cli

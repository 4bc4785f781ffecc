/*
 * Builds the help texts from the action table: the program's usage, the action list, one action's
 * entry and the names it takes. HelpLines makes an entry and leaves the summary to Wrapped. The
 * list gives it one width measured over the table, so that the examples line up; the help of a
 * single action gives it that action's own width. Which names are listed follows from the words of
 * the action's syntax, so a changed syntax changes the help with it.
 */
#include "hostsim/cli/script_help.h"

#include <algorithm>

#include "hostsim/cli/script_values.h"

namespace kestrove_cli {

namespace {

// An action without arguments gets no trailing blank, which would count in the column width.
std::string Usage(const ScriptAction& action) {
  return std::string(action.name) + (action.syntax.empty() ? "" : " ") + std::string(action.syntax);
}

// Usages up to this wide share a column, their examples beside them; a wider
// one (an action with options) would push every example past 80 columns.
constexpr size_t kWidestUsageBesideExample = 31;

// The widest usage within the limit, 0 when there is none. With usages of 12, 20 and 45 characters
// it is 20, and HelpLines then puts the example of the longest on a line of its own.
size_t UsageWidth() {
  size_t width = 0;
  for (const ScriptAction& action : ScriptActions()) {
    const size_t usage = Usage(action).size();
    if (usage <= kWidestUsageBesideExample) width = std::max(width, usage);
  }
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
    // The 1 is the blank before the word: at indent 6 a line of 70 characters still takes a word
    // of 3 (exactly 80) but not one of 4. Asking for a non-empty line lets a word wider than the
    // room stand alone, uncut, with no empty line before it.
    if (!line.empty() && indent + line.size() + 1 + word.size() > 80) {
      lines += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  if (!line.empty()) lines += std::string(indent, ' ') + line + "\n";
  return lines;
}

// The usage with an example beside it (below it when they do not fit in 80
// columns), then what the action does.
std::string HelpLines(const ScriptAction& action, size_t width) {
  std::string usage = Usage(action);
  const std::string example = "example: " + std::string(action.example);
  // The 2s are the margin and the gap between the columns: a width of 31 leaves 45 columns, 36 of
  // them after "example: ". The first test also protects the resize below, which would cut off a
  // usage wider than the column.
  if (usage.size() > width || 2 + width + 2 + example.size() > 80)
    return "  " + usage + "\n" + std::string(6, ' ') + example + "\n" + Wrapped(action.summary, 6);
  usage.resize(width, ' ');
  return "  " + usage + "  " + example + "\n" + Wrapped(action.summary, 6);
}

// Compares whole words after taking one bracket from either side: "[--list SYMBOL]" splits at its
// blank, so --list and SYMBOL are both found. The dots of a repeated argument stay on, so VALUE
// does not match "VALUE...".
bool SyntaxNames(const ScriptAction& action, std::string_view word) {
  size_t at = 0;
  while (at < action.syntax.size()) {
    size_t end = action.syntax.find(' ', at);
    if (end == std::string_view::npos) end = action.syntax.size();
    std::string_view name = action.syntax.substr(at, end - at);
    if (name.starts_with('[')) name.remove_prefix(1);
    if (name.ends_with(']')) name.remove_suffix(1);
    if (name == word) return true;
    at = end + 1;
  }
  return false;
}

// What else set takes for the kind: an integer's limits, a cycle's entries.
std::string KindText(const hostsim::DescriptionParameter& parameter) {
  // The tests ask whether a limit is there, not what it is, so a limit of 0 shows too: 0 and 10
  // add " from 0 to 10".
  std::string text = hostsim::ParameterKindName(parameter.kind);
  if (parameter.minimum && parameter.maximum) {
    text += " from " + std::to_string(*parameter.minimum) + " to " + std::to_string(*parameter.maximum);
  } else if (parameter.minimum) {
    text += " of at least " + std::to_string(*parameter.minimum);
  } else if (parameter.maximum) {
    text += " of at most " + std::to_string(*parameter.maximum);
  }
  if (!parameter.entries.empty()) text += ": " + EntriesText(parameter);
  return text;
}

}  // namespace

bool TakesParameterNames(const ScriptAction& action) {
  return SyntaxNames(action, "PARAMETER") || SyntaxNames(action, "BUTTON");
}

std::string ParameterNamesHelp(const ScriptAction& action, const hostsim::DescriptionResource& description) {
  if (!TakesParameterNames(action)) return {};
  const bool buttons = SyntaxNames(action, "BUTTON");
  const bool values = SyntaxNames(action, "VALUE");
  std::vector<const hostsim::DescriptionParameter*> listed;
  size_t symbol_width = 0;
  size_t label_width = 0;
  for (const hostsim::DescriptionParameter& parameter : description.parameters) {
    // Keeps only buttons for BUTTON and everything else for PARAMETER; a syntax naming both counts
    // as BUTTON.
    if (buttons != (parameter.kind == hostsim::ParameterKind::kButton)) continue;
    if (values && KindSetRefuses(parameter.kind)) continue;
    listed.push_back(&parameter);
    symbol_width = std::max(symbol_width, parameter.symbol.size());
    // The 2 is for the quotes put around the label below.
    label_width = std::max(label_width, parameter.label.size() + 2);
  }
  std::string text =
      Wrapped(std::string(buttons ? "BUTTON" : "PARAMETER") +
                  " is a symbol, its panel label (in any case; in double quotes when it holds a "
                  "blank) or its number:",
              6);
  for (const hostsim::DescriptionParameter* parameter : listed) {
    std::string symbol = parameter->symbol;
    symbol.resize(symbol_width, ' ');
    std::string label = "\"" + parameter->label + "\"";
    label.resize(label_width, ' ');
    // Nothing follows a button's label, so its padding is taken off again below; the id in front
    // keeps that loop from emptying the line.
    std::string line = "        " + std::to_string(parameter->id) + " " + symbol + " " + label;
    if (!buttons) line += " " + KindText(*parameter);
    while (line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string UsageHelp() {
  // Printed with the line breaks written here: only text from ActionsHelp goes through Wrapped, so
  // a changed sentence has to be broken by hand.
  return "usage: kestrove-host [--json] [--svg FILE] [SCRIPT | -]\n"
         "       kestrove-host [--json] help [ACTION]\n"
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
         "           as an SVG picture in FILE, one block per action, titled with its\n"
         "           line. FILE is replaced only when it is an SVG picture, empty or\n"
         "           not there, and never when the run reads it; a FIFO, a device or\n"
         "           /dev/stdout is written into.\n"
         "  help [ACTION]  the action list, or ACTION explained with the names it\n"
         "           takes, as the line 'help ACTION' gives them (unless a file called\n"
         "           help is there: that is run as the script).\n"
         "  -h, --help   this text.\n"
         "  -V, --version  the program's version.\n"
         "\n"
         "Exit status: 0 for a clean run; 1 when a line failed, the host recorded a\n"
         "lifecycle breach, or host blocks or host objects were left; 2 for bad\n"
         "command-line arguments, no script, an --svg FILE refused, and output that\n"
         "cannot be written; 3 when the plug-in's library crashed (a fault or an\n"
         "abort), with \"kestrove host: LIBRARY crashed (SIGNAL at ADDRESS, OFFSET into\n"
         "SEGMENT) during ACTION on line N\" on standard error.\n"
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
  // With its own width a usage over the shared limit can still have its example beside it, as long
  // as both fit in 80 columns.
  return HelpLines(action, Usage(action).size());
}

}  // namespace kestrove_cli

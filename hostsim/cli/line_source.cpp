/*
 * Reads a run's lines one at a time, from a stream or through the line editor, whose history is
 * set up by the constructor and cleared by the destructor.
 */
#include "hostsim/cli/line_source.h"

#include <editline/readline.h>

#include <cstdio>
#include <cstdlib>

namespace kestrove_cli {

bool StreamLines::Next(std::string* line) {
  return static_cast<bool>(std::getline(input_, *line));
}

TerminalLines::TerminalLines(std::string prompt) : prompt_(std::move(prompt)) {
  rl_instream = stdin;
  rl_outstream = stderr;
  using_history();
}

TerminalLines::~TerminalLines() {
  clear_history();
}

bool TerminalLines::Next(std::string* line) {
  char* typed = readline(prompt_.c_str());
  if (typed == nullptr) {
    // Ctrl-D: the next output starts on a line of its own.
    std::fputc('\n', stderr);
    return false;
  }
  *line = typed;
  if (!line->empty()) add_history(typed);
  // readline hands over a malloc'd buffer, freed here on each typed line.
  std::free(typed);
  return true;
}

}  // namespace kestrove_cli

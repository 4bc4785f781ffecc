// Where a run's lines come from: a stream (a script file, a pipe), or a
// person at a terminal, who gets a prompt, line editing and history.
#ifndef KESTROVE_HOSTSIM_CLI_LINE_SOURCE_H
#define KESTROVE_HOSTSIM_CLI_LINE_SOURCE_H

#include <istream>
#include <string>

namespace kestrove_cli {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, without its line break; false at the end of the input.
  virtual bool Next(std::string* line) = 0;
  // A person types the lines: a bad one is reported and the session goes on.
  virtual bool Interactive() const = 0;
};

class StreamLines : public LineSource {
 public:
  explicit StreamLines(std::istream& input) : input_(input) {}
  bool Next(std::string* line) override;
  bool Interactive() const override { return false; }

 private:
  std::istream& input_;
};

// The terminal on standard input, read with the line editor: the arrows move
// in the line and through the lines typed before. The prompt goes to
// standard error, so that standard output holds only the run's output.
class TerminalLines : public LineSource {
 public:
  explicit TerminalLines(std::string prompt);
  ~TerminalLines() override;
  TerminalLines(const TerminalLines&) = delete;
  TerminalLines& operator=(const TerminalLines&) = delete;
  bool Next(std::string* line) override;
  bool Interactive() const override { return true; }

 private:
  std::string prompt_;
};

}  // namespace kestrove_cli

#endif

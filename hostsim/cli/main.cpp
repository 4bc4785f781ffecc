// kestrove-host: the stand-in host's command-line program. Runs a script of
// host actions (or reads them from standard input) and prints what the host
// saw, as text or as JSON lines.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>

#include "hostsim/cli/json_output.h"
#include "hostsim/cli/script_help.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/text_output.h"

namespace {

constexpr int kUsageError = 2;

int UsageError(const std::string& message) {
  std::cerr << "kestrove-host: " << message << " (see --help)\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  std::string script;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help" || argument == "-h") {
      std::cout << kestrove_cli::UsageHelp();
      return 0;
    }
    if (argument == "--json") {
      json = true;
    } else if (argument.starts_with("-") && argument != "-") {
      return UsageError("unknown option '" + std::string(argument) + "'");
    } else if (!script.empty()) {
      return UsageError("one script at a time, got '" + script + "' and '" + std::string(argument) + "'");
    } else {
      script = argument;
    }
  }

  std::ifstream file;
  const bool from_stdin = script.empty() || script == "-";
  if (!from_stdin) {
    file.open(script);
    if (!file) return UsageError("cannot read the script '" + script + "'");
  }
  const bool at_prompt = from_stdin && isatty(STDIN_FILENO) == 1;

  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (json) {
    output = std::make_unique<kestrove_cli::JsonOutput>(std::cout);
  } else {
    const auto glyphs = isatty(STDOUT_FILENO) == 1 ? kestrove_cli::TimelineGlyphs::kUnicode
                                                   : kestrove_cli::TimelineGlyphs::kAscii;
    output = std::make_unique<kestrove_cli::TextOutput>(std::cout, glyphs, /*echo_actions=*/!at_prompt);
  }
  kestrove_cli::ScriptSession session(*output, KESTROVE_DEFAULT_PLUGIN);
  kestrove_cli::RunSettings settings;
  if (at_prompt) {
    settings.stop_at_first_error = false;
    settings.prompt = "kestrove> ";
  }
  return kestrove_cli::RunActions(from_stdin ? std::cin : file, session, std::cout, std::cerr, settings);
}

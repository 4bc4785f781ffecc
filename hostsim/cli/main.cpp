// kestrove-host: the stand-in host's command-line program. Runs a script of
// host actions (or reads them from standard input) and prints what the host
// saw, as text or as JSON lines; with --svg also draws its timelines.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "hostsim/abi/crash_report.h"
#include "hostsim/cli/json_output.h"
#include "hostsim/cli/line_source.h"
#include "hostsim/cli/printable_text.h"
#include "hostsim/cli/script_actions.h"
#include "hostsim/cli/script_help.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/standard_streams.h"
#include "hostsim/cli/svg_file.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/cli/timeline_recorder.h"
#include "hostsim/cli/timeline_svg.h"

namespace {

constexpr int kUsageError = 2;
// The plug-in's library (or the host) crashed; standard error says where.
constexpr int kCrashStatus = 3;

const kestrove_cli::StandardStreams* crash_streams = nullptr;
void WriteHeldOutput() {
  if (crash_streams != nullptr) crash_streams->WriteHeldOutput();
}
// A terminal that tells nothing of its width.
constexpr size_t kTerminalColumns = 80;

int UsageError(const std::string& message) {
  kestrove_cli::ErrorLine(std::cerr, "kestrove-host: " + message + " (see --help)");
  return kUsageError;
}

// Colour only where a person looks at a terminal that shows it, and not
// when they asked for none (NO_COLOR).
kestrove_cli::TimelineGlyphs TerminalGlyphs() {
  if (isatty(STDOUT_FILENO) != 1) return kestrove_cli::TimelineGlyphs::kAscii;
  const char* no_colour = std::getenv("NO_COLOR");
  const char* terminal = std::getenv("TERM");
  if ((no_colour != nullptr && *no_colour != '\0') ||
      (terminal != nullptr && std::strcmp(terminal, "dumb") == 0))
    return kestrove_cli::TimelineGlyphs::kUnicode;
  return kestrove_cli::TimelineGlyphs::kColour;
}

// How wide timelines may be: in files and pipes always the same, so output
// stays comparable; at a terminal as wide as it says it is.
size_t OutputColumns() {
  if (isatty(STDOUT_FILENO) != 1) return kestrove_cli::TextOutput::kFileColumns;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long parsed = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && parsed > 0 && parsed <= 10000) return static_cast<size_t>(parsed);
  }
  return kTerminalColumns;
}

// "kestrove-host help [ACTION]" answers as the line "help [ACTION]" would,
// unless a script of that name is there to run.
bool IsHelpCall(const std::string& script, const std::vector<std::string>& help_words) {
  if (script != "help") return false;
  if (!help_words.empty()) return true;
  std::error_code ignored;
  return !std::filesystem::exists(script, ignored);
}

int ShowHelp(bool json, const std::vector<std::string>& words) {
  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (json) {
    output = std::make_unique<kestrove_cli::JsonOutput>(std::cout);
  } else {
    output = std::make_unique<kestrove_cli::TextOutput>(std::cout, kestrove_cli::TimelineGlyphs::kAscii,
                                                        /*echo_actions=*/false, OutputColumns());
  }
  kestrove_cli::ScriptSession session(*output, KESTROVE_DEFAULT_PLUGIN);
  const kestrove_cli::ActionArguments arguments(words.begin(), words.end());
  if (const kestrove_cli::ActionError error =
          kestrove_cli::FindScriptAction("help")->handler(session, arguments))
    return UsageError("help: expected " + *error);
  return 0;
}

// The program as main runs it, exceptions and the output's failures aside.
int Run(int argc, char** argv, const kestrove_cli::StandardStreams& streams) {
  bool json = false;
  std::string script;
  std::vector<std::string> help_words;
  std::string svg_path;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help" || argument == "-h") {
      std::cout << kestrove_cli::UsageHelp();
      return 0;
    }
    if (argument == "--version" || argument == "-V") {
      std::cout << "kestrove-host " KESTROVE_VERSION "\n";
      return 0;
    }
    if (argument == "--json") {
      json = true;
    } else if (argument == "--svg") {
      if (index + 1 == argc) return UsageError("--svg needs the FILE to write the timelines to");
      svg_path = argv[++index];
    } else if (argument.starts_with("--svg=")) {
      svg_path = argument.substr(std::string_view("--svg=").size());
      if (svg_path.empty()) return UsageError("--svg= needs the FILE to write the timelines to");
    } else if (argument.starts_with("-") && argument != "-") {
      return UsageError("unknown option '" + std::string(argument) + "'");
    } else if (IsHelpCall(script, help_words)) {
      help_words.emplace_back(argument);
    } else if (!script.empty()) {
      return UsageError("one script at a time, got '" + script + "' and '" + std::string(argument) + "'");
    } else {
      script = argument;
    }
  }

  // Every run prints its end report: one that nobody can see does not start
  // (main says why, as for any output that cannot be written).
  if (streams.output_closed()) return kUsageError;
  if (IsHelpCall(script, help_words)) {
    if (help_words.size() > 1)
      return UsageError("help takes one ACTION at most, got '" + help_words[0] + "' and '" + help_words[1] +
                        "'");
    if (!svg_path.empty()) return UsageError("help draws no timeline: --svg goes with a script");
    return ShowHelp(json, help_words);
  }
  std::ifstream file;
  const bool from_stdin = script.empty() || script == "-";
  if (from_stdin && streams.input_closed()) return UsageError("no script: standard input is closed");
  // A script name left out (--svg taking it as FILE, say) is not run as an empty script.
  if (script.empty() && isatty(STDIN_FILENO) != 1 && std::cin.peek() == std::char_traits<char>::eof())
    return UsageError("no script: standard input is empty");
  if (!from_stdin) {
    // A folder opens, and then reads as an empty script: refused by name.
    std::error_code ignored;
    if (std::filesystem::is_directory(script, ignored))
      return UsageError("the script '" + script + "' is a folder, not a file of actions");
    file.open(script);
    if (!file) return UsageError("cannot read the script '" + script + "': " + std::strerror(errno));
  }
  const bool at_prompt = from_stdin && isatty(STDIN_FILENO) == 1;
  // Checked before the run, so a path that cannot be written stops nothing halfway.
  if (!svg_path.empty()) {
    const kestrove_cli::RunInputs inputs{from_stdin ? std::string() : script, KESTROVE_DEFAULT_PLUGIN};
    if (const std::optional<std::string> refused = kestrove_cli::SvgFileRefusal(svg_path, inputs))
      return UsageError(*refused);
  }

  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (json) {
    output = std::make_unique<kestrove_cli::JsonOutput>(std::cout);
  } else {
    output = std::make_unique<kestrove_cli::TextOutput>(std::cout, TerminalGlyphs(),
                                                        /*echo_actions=*/!at_prompt, OutputColumns());
  }
  kestrove_cli::TimelineRecorder recorder(*output);
  kestrove_cli::ScriptSession session(recorder, KESTROVE_DEFAULT_PLUGIN);
  std::unique_ptr<kestrove_cli::LineSource> lines;
  if (at_prompt) {
    kestrove_cli::ErrorLine(std::cerr, "kestrove-host " KESTROVE_VERSION
                                       ", the stand-in host: type an action, help for the list, quit or "
                                       "Ctrl-D to end.");
    lines = std::make_unique<kestrove_cli::TerminalLines>("kestrove> ");
  } else {
    lines = std::make_unique<kestrove_cli::StreamLines>(from_stdin ? std::cin : file);
  }
  int status = kestrove_cli::RunActions(*lines, session, std::cout, std::cerr);
  // Also after a bad line: the picture shows what played before it; not
  // after lost output, which ended the run early.
  if (svg_path.empty() || !std::cout || !std::cerr) return status;
  if (const std::optional<std::string> used =
          kestrove_cli::SvgFileUsedByRun(svg_path, session.files_used())) {
    kestrove_cli::ErrorLine(std::cerr, "kestrove-host: " + *used);
    return kUsageError;
  }
  const std::string title = from_stdin ? "standard input" : std::filesystem::path(script).filename().string();
  const std::string picture = kestrove_cli::TimelineSvg(title, recorder.timelines());
  if (const std::optional<std::string> failed =
          kestrove_cli::WriteSvgPicture(svg_path, picture, std::cout, std::cerr)) {
    kestrove_cli::ErrorLine(std::cerr, "kestrove-host: " + *failed);
    return 1;
  }
  return status;
}

}  // namespace

// Nothing escapes to the runtime: an exception outside any line is one
// error line and exit status 1; output that could not be written, exit 2.
int main(int argc, char** argv) {
  kestrove_cli::StandardStreams streams;
  crash_streams = &streams;
  hostsim::InstallCrashReport(WriteHeldOutput, kCrashStatus);
  int status = 1;
  try {
    status = Run(argc, argv, streams);
  } catch (const std::exception& failure) {
    kestrove_cli::ErrorLine(std::cerr, std::string("kestrove-host: ") + failure.what());
  } catch (...) {
    kestrove_cli::ErrorLine(std::cerr, "kestrove-host: an unknown failure");
  }
  return streams.Finish(status);
}

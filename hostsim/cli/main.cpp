// kestrove-host: the stand-in host's command-line program. Runs a script of
// host actions (or reads them from standard input) and prints what the host
// saw, as text or as JSON lines; with --svg also draws its timelines.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "hostsim/cli/json_output.h"
#include "hostsim/cli/line_source.h"
#include "hostsim/cli/printable_text.h"
#include "hostsim/cli/script_help.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/cli/timeline_recorder.h"
#include "hostsim/cli/timeline_svg.h"
#include "hostsim/host.h"

namespace {

constexpr int kUsageError = 2;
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

// Whether standard input reads the file at path.
bool StandardInputReads(const std::string& path) {
  struct stat input {};
  struct stat file {};
  return fstat(STDIN_FILENO, &input) == 0 && stat(path.c_str(), &file) == 0 && S_ISREG(input.st_mode) &&
         input.st_dev == file.st_dev && input.st_ino == file.st_ino;
}

// Before the run: a usage error when FILE is the script (or the file
// standard input reads it from), which the picture would replace, or when
// no file can be written there; nothing when the run may go ahead.
std::optional<int> RefusedSvgFile(const std::string& svg_path, const std::string& script, bool from_stdin) {
  std::error_code ignored;
  if (!from_stdin && std::filesystem::equivalent(svg_path, script, ignored))
    return UsageError("the SVG file '" + svg_path + "' is the script '" + script +
                      "': the picture would replace it, so nothing was run");
  if (from_stdin && StandardInputReads(svg_path))
    return UsageError("the SVG file '" + svg_path +
                      "' is the file standard input reads the script from: the picture would replace it, so "
                      "nothing was run");
  std::string reason;
  if (!hostsim::Host::CanReplaceFile(svg_path, &reason))
    return UsageError("cannot write the SVG file '" + svg_path + "': " + reason);
  return std::nullopt;
}

// Writes the picture as a document file is written, whole or not at all,
// unless FILE is a file a line opened or wrote. The run's status, or what
// ends it when the picture is refused or cannot be written.
int WriteSvgFile(const std::string& svg_path, const std::string& title,
                 const kestrove_cli::TimelineRecorder& recorder, const kestrove_cli::ScriptSession& session,
                 int status) {
  for (const std::filesystem::path& used : session.files_used()) {
    std::error_code ignored;
    if (!std::filesystem::equivalent(svg_path, used, ignored)) continue;
    kestrove_cli::ErrorLine(std::cerr,
                            "kestrove-host: the SVG file '" + svg_path + "' is '" + used.string() +
                                "', a file this run opened or wrote: the picture is not written, so "
                                "that file stays as it is");
    return kUsageError;
  }
  const std::string picture = kestrove_cli::TimelineSvg(title, recorder.timelines());
  const hostsim::FileReplacement written = hostsim::Host::ReplaceFile(
      svg_path, std::span(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()));
  if (written.outcome == hostsim::FileReplacementOutcome::kReplaced) return status;
  kestrove_cli::ErrorLine(std::cerr, "kestrove-host: writing the SVG file '" + svg_path +
                                         "' failed: " + written.reason +
                                         (written.outcome == hostsim::FileReplacementOutcome::kNotWritten
                                              ? "; a file that was there is kept as it was"
                                              : "; the picture is in place"));
  return 1;
}

// The program as main runs it, exceptions aside.
int Run(int argc, char** argv) {
  bool json = false;
  std::string script;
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
    } else if (!script.empty()) {
      return UsageError("one script at a time, got '" + script + "' and '" + std::string(argument) + "'");
    } else {
      script = argument;
    }
  }

  std::ifstream file;
  const bool from_stdin = script.empty() || script == "-";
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
    if (const std::optional<int> refused = RefusedSvgFile(svg_path, script, from_stdin)) return *refused;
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
  // Also after a bad line: the picture shows what played before it.
  if (svg_path.empty()) return status;
  const std::string title = from_stdin ? "standard input" : std::filesystem::path(script).filename().string();
  return WriteSvgFile(svg_path, title, recorder, session, status);
}

}  // namespace

// Nothing escapes to the runtime: an exception outside any line (the output
// failing, say) is one error line and exit status 1.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    kestrove_cli::ErrorLine(std::cerr, std::string("kestrove-host: ") + failure.what());
  } catch (...) {
    kestrove_cli::ErrorLine(std::cerr, "kestrove-host: an unknown failure");
  }
  return 1;
}

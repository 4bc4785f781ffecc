// Runs each input as a script through the same runner, session and outputs
// the command-line program uses. Any script must end in an error line or a
// clean run; a crash, a sanitizer report or a hang is a finding.
//
// What a script may do is limited, so that runs stay fast and touch nothing
// outside a folder of their own:
// - at most kMostLines lines of at most kLongestLine bytes;
// - 'play' and 'render' over more than kMostFrames frames are left out;
// - 'load' and 'launch' open only this build's plug-in, whatever path is given;
// - the paths of 'save', 'open' and 'startup-folder', and the file of a
//   'cdhash' that gives no digits, are put into the run's own temporary
//   folder, which is emptied before each input.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/cli/json_output.h"
#include "hostsim/cli/script_parser.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/script_session.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/cli/timeline_recorder.h"
#include "hostsim/cli/timeline_svg.h"

namespace kestrove_fuzz {
namespace {

constexpr size_t kMostLines = 48;
constexpr size_t kLongestLine = 200;
constexpr int64_t kMostFrames = 64;
constexpr size_t kLongestFileName = 12;

// Lines as a person types them: a bad line is reported and the lines after it still run.
class InteractiveLines : public kestrove_cli::StreamLines {
 public:
  using StreamLines::StreamLines;
  bool Interactive() const override { return true; }
};

std::filesystem::path& Sandbox() {
  static std::filesystem::path folder;
  return folder;
}

// A word the parser reads back as the same word.
std::string Written(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_of(" \t\r#") == std::string::npos;
  return plain ? word : "\"" + word + "\"";
}

// The word as a file in the sandbox: its letters and digits only, so it
// cannot climb out of the folder.
std::string SandboxPath(const std::string& word) {
  std::string name;
  for (const char c : word) {
    if (name.size() < kLongestFileName && std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return Written((Sandbox() / (name.empty() ? "file" : name)).string());
}

bool LongRange(const std::string& first_text, const std::string& last_text) {
  int32_t first = 0;
  int32_t last = 0;
  if (kestrove_cli::ParseWholeNumber(first_text, "FIRST", &first) ||
      kestrove_cli::ParseWholeNumber(last_text, "LAST", &last))
    return false;
  return static_cast<int64_t>(last) - first >= kMostFrames;
}

// The line as the run gets it: as written, rewritten within the limits, or
// left out (none).
std::optional<std::string> Limited(std::string_view text) {
  const kestrove_cli::ParsedLine parsed = kestrove_cli::ParseScriptLine(text, 0);
  if (!parsed.line || !parsed.error.empty()) return std::string(text);
  const std::string& action = parsed.line->action;
  const std::vector<std::string>& arguments = parsed.line->arguments;
  if (action == "load" || action == "launch") return arguments.size() <= 1 ? action : std::string(text);
  // A wrong argument count stops these before they touch a file: kept as written.
  if (action == "save" && arguments.size() == 1) return "save " + SandboxPath(arguments[0]);
  if (action == "startup-folder" && arguments.size() == 1)
    return "startup-folder " + SandboxPath(arguments[0]);
  if (action == "cdhash" && arguments.size() == 1 && arguments[0].size() != 64)
    return "cdhash " + SandboxPath(arguments[0]);
  if (action == "open" && arguments.size() == 2)
    return "open " + SandboxPath(arguments[0]) + " " + Written(arguments[1]);
  if ((action == "play" || action == "render") && arguments.size() == 2 &&
      LongRange(arguments[0], arguments[1]))
    return std::nullopt;
  return std::string(text);
}

std::string LimitedScript(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string script;
  size_t lines = 0;
  size_t at = 0;
  while (at <= input.size() && lines < kMostLines) {
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, std::min(end - at, kLongestLine));
    at = end + 1;
    ++lines;
    if (std::optional<std::string> kept = Limited(line)) script += *kept + "\n";
  }
  return script;
}

void EmptySandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(Sandbox(), ignored);
  std::filesystem::create_directories(Sandbox());
}

}  // namespace
}  // namespace kestrove_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrove-script-fuzz.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  kestrove_fuzz::Sandbox() = pattern;
  return 0;
}

// Each input is a session of its own, as each run of the program is: the
// plug-in is loaded, used and unloaded within it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrove_fuzz::EmptySandbox();
  const std::string script = kestrove_fuzz::LimitedScript(data, size);
  std::ostringstream shown;
  std::ostringstream errors;
  // Both forms of output; the size picks one, so every input runs the same way each time.
  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (size % 2 == 0) {
    output = std::make_unique<kestrove_cli::JsonOutput>(shown);
  } else {
    output = std::make_unique<kestrove_cli::TextOutput>(shown, kestrove_cli::TimelineGlyphs::kColour,
                                                        /*echo_actions=*/true);
  }
  kestrove_cli::TimelineRecorder recorder(*output);
  {
    kestrove_cli::ScriptSession session(recorder, KESTROVE_PLUGIN_PATH);
    std::istringstream input(script);
    kestrove_fuzz::InteractiveLines lines(input);
    kestrove_cli::RunActions(lines, session, shown, errors);
  }
  shown << kestrove_cli::TimelineSvg("fuzz", recorder.timelines());
  return 0;
}

/*
 * Runs the built command-line program through the shell and collects its exit status and both
 * output streams. RunHost writes the input to a file in RunFolder, redirects all three streams to
 * files there, reads the results and then deletes the folder.
 */
#include "tests/support/host_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kestrove_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

fs::path HostProgram() {
  return KESTROVE_HOST_PROGRAM;
}

fs::path Examples() {
  return KESTROVE_EXAMPLES_DIR;
}

// The process id keeps test processes that run at the same time apart; runs within one process
// share the name.
fs::path RunFolder() {
  return fs::temp_directory_path() / ("kestrove-cli-" + std::to_string(getpid()));
}

HostRun RunHost(const std::string& arguments, const std::string& input) {
  const fs::path folder = RunFolder();
  fs::create_directories(folder);
  std::ofstream(folder / "in") << input;
  // The cd makes relative paths in a script land in the run's folder. The arguments go in
  // unquoted, so the shell splits them and callers wrap paths with Quote.
  const std::string command = "cd '" + folder.string() + "' && '" + KESTROVE_HOST_PROGRAM + "' " + arguments +
                              " < '" + (folder / "in").string() + "' > '" + (folder / "out").string() +
                              "' 2> '" + (folder / "err").string() + "'";
  HostRun run;
  const int status = std::system(command.c_str());
  // -1 means that the shell did not exit normally.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(folder / "out");
  run.err = ReadFile(folder / "err");
  fs::remove_all(folder);
  return run;
}

std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string ScriptQuote(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

}  // namespace kestrove_test

// The fixture of the document save tests: a folder of the test's own for
// each case, the names a save leaves there, child processes (another user
// among them) and the documents a load of a path finds.
#ifndef KESTROVE_TESTS_SUPPORT_DOCUMENT_SAVE_FIXTURE_H
#define KESTROVE_TESTS_SUPPORT_DOCUMENT_SAVE_FIXTURE_H

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace kestrove_test {

// Saves of one file by each of two processes at once.
constexpr int kSavesEach = 200;

std::string ReadText(const std::filesystem::path& path);

bool RunsAsRoot();

// The user and group of nobody, whom a test that runs as root makes the
// other user.
struct Account {
  uid_t user = 0;
  gid_t group = 0;
};

std::optional<Account> Nobody();

// In a child process of a test run as root: it goes on as nobody.
bool BecomeNobody();

struct stat StatusOf(const std::filesystem::path& path);
mode_t ModeOf(const std::filesystem::path& path);

// An old document of mode at path.
void OldFile(const std::filesystem::path& path, mode_t mode);

// The id of a process that has ended and been waited for: no process runs
// with it (until the system hands it out again, which it does only after
// going round every other id).
pid_t DeadProcess();

// How a child process that ran body ended, and what body answered.
struct ChildEnd {
  pid_t child = -1;
  int status = 0;
  std::string said;
  bool Exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

ChildEnd InChild(const std::function<std::string()>& body);

// How a child ended, for failure messages.
std::string EndText(int status);

class DocumentSaveTest : public PluginHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
  const std::filesystem::path& folder() const { return folder_; }

  // The names in the test's folder (or another): what a save left there.
  std::set<std::string> Names(const std::filesystem::path& in = {}) const;

  // A descriptor the test holds until it ends.
  int Held(int descriptor);

  // The error of a save of the document to path, or "saved".
  std::string SaveError(const std::filesystem::path& path);

  // The host messages an action gave.
  std::vector<std::string> MessagesOf(const std::function<void()>& action);

  // The frames of the single tag of the document's Cube.
  std::vector<int64_t> FramesIn(HostNode* loaded);

  // Saves the document to path kSavesEach times and loads the file after
  // each save; what went wrong, a line each.
  std::string SaveAndLoadRepeatedly(const std::filesystem::path& path,
                                    const std::vector<std::vector<int64_t>>& documents);

  // The frames a load of path finds, or nothing with error.
  std::optional<std::vector<int64_t>> LoadedFrames(const std::filesystem::path& path, std::string* error);

 private:
  std::filesystem::path folder_;
  std::vector<int> descriptors_;
};

}  // namespace kestrove_test

#endif

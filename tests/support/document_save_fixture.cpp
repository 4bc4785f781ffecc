/*
 * Gives each save test an empty folder of its own and helpers that look at what a save left there.
 * SetUp makes the folder, File and Names work inside it, and TearDown shuts the host down before
 * it closes the held descriptors and deletes the folder. SaveAndLoadRepeatedly saves and reloads
 * one path through LoadedFrames, which takes the frames from FramesIn. The free functions cover
 * the process side: InChild runs a body in a fork and brings its answer back through a pipe.
 */
#include "tests/support/document_save_fixture.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kestrove_test {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RunsAsRoot() {
  return geteuid() == 0;
}

// Gives nothing when the system has no such account or when its user id is 0, since becoming that
// user would drop no rights.
std::optional<Account> Nobody() {
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// The order matters: groups go first and the user last, because a process that has given up root
// may no longer change its groups. The first step that fails stops the rest and the answer is
// false.
bool BecomeNobody() {
  const std::optional<Account> nobody = Nobody();
  return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->group) == 0 && setuid(nobody->user) == 0 &&
         geteuid() == nobody->user;
}

// Uses lstat, so a symbolic link is described itself and not its target. A missing path is a test
// failure and yields an all-zero status, from which ModeOf gives 0.
struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) ADD_FAILURE() << "no " << path;
  return status;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
// 0644.
mode_t ModeOf(const fs::path& path) {
  return StatusOf(path).st_mode & 07777;
}

void OldFile(const fs::path& path, mode_t mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "old";
  // The mode is set after the text is written, so the umask does not alter it and a read-only mode
  // does not stop the write.
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
}

pid_t DeadProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stream flushes the child inherited from the test process.
  if (child == 0) _exit(0);
  int status = 0;
  // Without the wait the ended child would stay a zombie and its id would still be in use.
  waitpid(child, &status, 0);
  return child;
}

ChildEnd InChild(const std::function<std::string()>& body) {
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const std::string said = body();
    // A short or failed write makes the child exit with 1, so Exited() is false when the answer
    // did not arrive whole.
    const bool sent = write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    _exit(sent ? 0 : 1);
  }
  // The parent must close its own write end, or the read loop below would never see the end of the
  // pipe.
  close(report[1]);
  ChildEnd end{child, 0, {}};
  char buffer[4096];
  // The pipe is drained before the wait: a child with more to say than the pipe holds would block
  // in write and never end.
  for (ssize_t got; (got = read(report[0], buffer, sizeof(buffer))) > 0;) end.said.append(buffer, got);
  close(report[0]);
  waitpid(child, &end.status, 0);
  return end;
}

std::string EndText(int status) {
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

void DocumentSaveTest::SetUp() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  // Parameterized tests have a slash in their name, which would nest folders: "Saves/0" becomes
  // "Saves-0".
  std::replace(name.begin(), name.end(), '/', '-');
  folder_ = fs::temp_directory_path() / ("kestrove-save-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

void DocumentSaveTest::TearDown() {
  PluginHostTest::TearDown();
  for (const int descriptor : descriptors_) close(descriptor);
  fs::remove_all(folder_);
}

// An empty path stands for the test's folder. Subfolders are listed by name but not entered.
std::set<std::string> DocumentSaveTest::Names(const fs::path& in) const {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(in.empty() ? folder_ : in))
    names.insert(entry.path().filename().string());
  return names;
}

int DocumentSaveTest::Held(int descriptor) {
  // A negative descriptor is handed back but not kept, so callers can still check the result of
  // the open they passed in.
  if (descriptor >= 0) descriptors_.push_back(descriptor);
  return descriptor;
}

std::string DocumentSaveTest::SaveError(const fs::path& path) {
  std::string error;
  return host().SaveDocument(document, path, &error) ? "saved" : error;
}

std::vector<std::string> DocumentSaveTest::MessagesOf(const std::function<void()>& action) {
  host().effects().Clear();
  action();
  std::vector<std::string> texts;
  for (const hostsim::HostMessage& message : host().effects().Of<hostsim::HostMessage>())
    texts.push_back(message.text);
  return texts;
}

// An empty answer can mean no Cube, a tag count other than one, or a tag that lists no frames.
std::vector<int64_t> DocumentSaveTest::FramesIn(HostNode* loaded) {
  HostNode* object = host().FindObject(loaded, "Cube");
  if (object == nullptr || host().Tags(object).size() != 1) return {};
  return SavedFrames(host().Tags(object)[0]);
}

// Each entry of documents is one acceptable frame list, compared whole and in order: with {1} and
// {2} allowed, a load that finds {1, 2} is a fault. A failed save is noted and its load skipped.
// An empty answer means every round went well.
std::string DocumentSaveTest::SaveAndLoadRepeatedly(const fs::path& path,
                                                    const std::vector<std::vector<int64_t>>& documents) {
  std::string faults;
  for (int round = 0; round < kSavesEach; ++round) {
    const std::string save = "save " + std::to_string(round);
    std::string error;
    if (!host().SaveDocument(document, path, &error)) {
      faults += save + " reported a failure: " + error + "\n";
      continue;
    }
    const std::optional<std::vector<int64_t>> frames = LoadedFrames(path, &error);
    if (!frames) {
      faults += "the load after " + save + " failed: " + error + "\n";
    } else if (std::find(documents.begin(), documents.end(), *frames) == documents.end()) {
      faults += "the load after " + save + " found a document of neither process\n";
    }
  }
  return faults;
}

std::optional<std::vector<int64_t>> DocumentSaveTest::LoadedFrames(const fs::path& path, std::string* error) {
  HostNode* loaded = host().LoadDocument(path, error);
  if (loaded == nullptr) return std::nullopt;
  std::vector<int64_t> frames = FramesIn(loaded);
  // The frames are read before the loaded document goes, and deleting it keeps repeated loads from
  // piling up in the host.
  host().DeleteNode(loaded);
  return frames;
}

}  // namespace kestrove_test

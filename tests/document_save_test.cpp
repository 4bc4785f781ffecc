// A save writes its file under a fresh name of its own and renames it into
// place: nothing already at a name beside the file is followed, written or
// removed, the old file's permissions, owner and attributes stay, no other
// user can read the new bytes before they are in place, and two processes
// that save one file at once each leave a whole document. What the path is
// decides the rest: a link is followed to its file, which is replaced; a
// folder, a special file, a file with other hard links or a read-only one
// is refused before anything is written. A save that did not finish (its
// process killed) leaves a temporary that the next save or open of the path
// removes, and says so. A file-size limit fails a save with its reason.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/documents/file_replacement.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// Saves of one file by each of two processes at once.
constexpr int kSavesEach = 200;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RunsAsRoot() {
  return geteuid() == 0;
}

// The user and group of nobody, whom a test that runs as root makes the
// other user.
struct Account {
  uid_t user = 0;
  gid_t group = 0;
};

std::optional<Account> Nobody() {
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// In a child process of a test run as root: it goes on as nobody.
bool BecomeNobody() {
  const std::optional<Account> nobody = Nobody();
  return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->group) == 0 && setuid(nobody->user) == 0 &&
         geteuid() == nobody->user;
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) ADD_FAILURE() << "no " << path;
  return status;
}

mode_t ModeOf(const fs::path& path) {
  return StatusOf(path).st_mode & 07777;
}

// The id of a process that has ended and been waited for: no process runs
// with it (until the system hands it out again, which it does only after
// going round every other id).
pid_t DeadProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// How a child process that ran body ended, and what body answered.
struct ChildEnd {
  pid_t child = -1;
  int status = 0;
  std::string said;
  bool Exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

ChildEnd InChild(const std::function<std::string()>& body) {
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const std::string said = body();
    const bool sent = write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    _exit(sent ? 0 : 1);
  }
  close(report[1]);
  ChildEnd end{child, 0, {}};
  char buffer[4096];
  for (ssize_t got; (got = read(report[0], buffer, sizeof(buffer))) > 0;) end.said.append(buffer, got);
  close(report[0]);
  waitpid(child, &end.status, 0);
  return end;
}

// How a child ended, for failure messages.
std::string EndText(int status) {
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

class DocumentSaveTest : public PluginHostTest {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = fs::temp_directory_path() / ("kestrove-save-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    PluginHostTest::TearDown();
    for (const int descriptor : descriptors_) close(descriptor);
    fs::remove_all(folder_);
  }

  fs::path File(const std::string& name) const { return folder_ / name; }
  const fs::path& folder() const { return folder_; }

  // The names in the test's folder (or another): what a save left there.
  std::set<std::string> Names(const fs::path& in = {}) const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(in.empty() ? folder_ : in))
      names.insert(entry.path().filename().string());
    return names;
  }

  // A descriptor the test holds until it ends.
  int Held(int descriptor) {
    if (descriptor >= 0) descriptors_.push_back(descriptor);
    return descriptor;
  }

  // The error of a save of the document to path, or "saved".
  std::string SaveError(const fs::path& path) {
    std::string error;
    return host().SaveDocument(document, path, &error) ? "saved" : error;
  }

  // The host messages an action gave.
  std::vector<std::string> MessagesOf(const std::function<void()>& action) {
    host().effects().Clear();
    action();
    std::vector<std::string> texts;
    for (const hostsim::HostMessage& message : host().effects().Of<hostsim::HostMessage>())
      texts.push_back(message.text);
    return texts;
  }

  // The frames of the single tag of the document's Cube.
  std::vector<int64_t> FramesIn(HostNode* loaded) {
    HostNode* object = host().FindObject(loaded, "Cube");
    if (object == nullptr || host().Tags(object).size() != 1) return {};
    return SavedFrames(host().Tags(object)[0]);
  }

  // Saves the document to path kSavesEach times and loads the file after
  // each save; what went wrong, a line each.
  std::string SaveAndLoadRepeatedly(const fs::path& path,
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

  // The frames a load of path finds, or nothing with error.
  std::optional<std::vector<int64_t>> LoadedFrames(const fs::path& path, std::string* error) {
    HostNode* loaded = host().LoadDocument(path, error);
    if (loaded == nullptr) return std::nullopt;
    std::vector<int64_t> frames = FramesIn(loaded);
    host().DeleteNode(loaded);
    return frames;
  }

 private:
  fs::path folder_;
  std::vector<int> descriptors_;
};

// ---- things planted at the name the host once wrote to ------------------------

// What is at a name and behind it, as a comparable text.
std::string Describe(const fs::path& at, const fs::path& behind) {
  std::error_code ignored;
  const fs::file_status status = fs::symlink_status(at, ignored);
  std::string text;
  if (fs::is_symlink(status)) {
    text = "link to " + fs::read_symlink(at, ignored).string();
  } else if (fs::is_fifo(status)) {
    text = "fifo";
  } else if (fs::is_directory(status)) {
    text = "folder of " + std::to_string(std::distance(fs::directory_iterator(at), fs::directory_iterator()));
  } else {
    text = fs::exists(status) ? "file" : "nothing";
  }
  return text + "; behind: " + (fs::exists(behind) ? "\"" + ReadText(behind) + "\"" : "nothing");
}

struct Planted {
  const char* name;
  // Puts something at the name at; behind is the file it may lead to.
  std::function<void(const fs::path& at, const fs::path& behind)> plant;
};

void PrintTo(const Planted& planted, std::ostream* os) {
  *os << planted.name;
}

class PlantedNameTest : public DocumentSaveTest, public testing::WithParamInterface<Planted> {};

// A save, one that replaces a file, and one that fails at its rename, with
// something at PATH.saving: each leaves it and whatever it leads to as they
// were, and PATH a file of its own.
TEST_P(PlantedNameTest, SavesBesideItAndLeavesItAlone) {
  StartScene();
  AddFrame(10);
  const fs::path path = File("scene.ksdf");
  const fs::path at = File("scene.ksdf.saving");
  const fs::path behind = File("behind");
  GetParam().plant(at, behind);
  const std::string planted = Describe(at, behind);
  const std::set<std::string> names = Names();

  int64_t calls_of_a_save = 0;
  for (const char* save : {"new", "replacing"}) {
    SCOPED_TRACE(save);
    const int64_t calls_before = host().faults().Calls(hostsim::FaultPoint::kFileWrite);
    std::string error;
    ASSERT_TRUE(host().SaveDocument(document, path, &error)) << error;
    EXPECT_EQ(Describe(at, behind), planted);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    std::set<std::string> expected = names;
    expected.insert("scene.ksdf");
    EXPECT_EQ(Names(), expected);
    calls_of_a_save = host().faults().Calls(hostsim::FaultPoint::kFileWrite) - calls_before;
    EXPECT_EQ(LoadedFrames(path, &error), std::vector<int64_t>{10}) << error;
  }

  // The rename is a save's last step.
  const std::string old_file = ReadText(path);
  AddFrame(20);
  host().faults().Arm(hostsim::FaultPoint::kFileWrite, calls_of_a_save);
  std::string error;
  EXPECT_FALSE(host().SaveDocument(document, path, &error));
  EXPECT_NE(error.find("cannot put the new file in its place"), std::string::npos) << error;
  EXPECT_EQ(ReadText(path), old_file);
  EXPECT_EQ(Describe(at, behind), planted);
}

INSTANTIATE_TEST_SUITE_P(
    AtTheOldName, PlantedNameTest,
    testing::Values(
        Planted{"LinkToAFile",
                [](const fs::path& at, const fs::path& behind) {
                  std::ofstream(behind) << "not a document";
                  fs::create_symlink(behind, at);
                }},
        Planted{"DanglingLink",
                [](const fs::path& at, const fs::path& behind) { fs::create_symlink(behind, at); }},
        Planted{"Fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        Planted{"EmptyFolder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }}),
    [](const testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

// ---- permissions ----------------------------------------------------------------

struct SavedMode {
  const char* name;
  std::optional<mode_t> old_mode;  // none: no file there before
  mode_t umask;
  mode_t expected;
};

void PrintTo(const SavedMode& saved, std::ostream* os) {
  *os << saved.name;
}

class SavedModeTest : public DocumentSaveTest, public testing::WithParamInterface<SavedMode> {};

// A replaced file keeps its permission bits; a new one gets 0666 less the umask.
TEST_P(SavedModeTest, IsTheOldFilesOrTheUmasks) {
  StartScene();
  const fs::path path = File("scene.ksdf");
  if (GetParam().old_mode) {
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), *GetParam().old_mode), 0);
  }
  const mode_t umask_before = umask(GetParam().umask);
  std::string error;
  const bool saved = host().SaveDocument(document, path, &error);
  umask(umask_before);
  ASSERT_TRUE(saved) << error;
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, SavedModeTest,
                         testing::Values(SavedMode{"Private", 0600, 022, 0600},
                                         SavedMode{"GroupReadable", 0640, 077, 0640},
                                         SavedMode{"Executable", 0755, 022, 0755},
                                         SavedMode{"NewUnderUmask022", std::nullopt, 022, 0644},
                                         SavedMode{"NewUnderUmask077", std::nullopt, 077, 0600}),
                         [](const testing::TestParamInfo<SavedMode>& info) {
                           return std::string(info.param.name);
                         });

// ---- two processes saving one file ----------------------------------------------

// Two processes save one file, each its own document of several chunks, 200
// times each. Every save succeeds, and every load after it finds one of the
// two documents whole.
TEST_F(DocumentSaveTest, TwoProcessesSavingOneFileLeaveAWholeDocument) {
  StartScene();
  std::vector<int64_t> parent_frames;
  for (int32_t frame = 0; frame < 1500; ++frame) {
    AddFrame(frame);
    parent_frames.push_back(frame);
  }
  std::vector<int64_t> child_frames = parent_frames;
  for (int32_t frame = 5000; frame < 6000; ++frame) child_frames.push_back(frame);
  const fs::path path = File("scene.ksdf");
  const std::vector<std::vector<int64_t>> documents = {parent_frames, child_frames};

  int ready[2];
  int report[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's own copy of the host, with the child's document in it.
    for (int32_t frame = 5000; frame < 6000; ++frame) AddFrame(frame);
    const char go = 1;
    const bool told = write(ready[1], &go, 1) == 1;
    std::string faults = SaveAndLoadRepeatedly(path, documents);
    if (!told) faults += "could not tell the parent it was ready\n";
    const bool sent = write(report[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
    _exit(sent ? 0 : 1);
  }
  close(ready[1]);
  close(report[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  const std::string faults = SaveAndLoadRepeatedly(path, documents);
  std::string child_faults;
  char buffer[4096];
  for (ssize_t got; (got = read(report[0], buffer, sizeof(buffer))) > 0;) child_faults.append(buffer, got);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(ready[0]);
  close(report[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(faults, "") << "in the parent";
  EXPECT_EQ(child_faults, "") << "in the child";
  EXPECT_EQ(Names(), std::set<std::string>{"scene.ksdf"});
}

// ---- no other user reads a private document while it is saved -------------------

struct PrivateSave {
  const char* name;
  std::optional<mode_t> old_mode;  // none: the first save makes the file
  mode_t umask;
  int32_t frames;  // the document's size: 2000 frames take several chunks
  mode_t expected;
};

void PrintTo(const PrivateSave& save, std::ostream* os) {
  *os << save.name;
}

class PrivateSaveTest : public DocumentSaveTest, public testing::WithParamInterface<PrivateSave> {};

// Saves raced by the reader.
constexpr int kRacedSaves = 200;

// Another user (nobody, in a child process) lists the folder and opens every
// name in it, over and over, while the document is saved kRacedSaves times:
// it opens nothing, neither the document nor a temporary, and the document
// ends with its mode.
TEST_P(PrivateSaveTest, NoOtherUserOpensItWhileItIsSaved) {
  if (!RunsAsRoot() || !Nobody())
    GTEST_SKIP() << "needs to run as root, to start the reader as the user nobody";
  StartScene();
  for (int32_t frame = 0; frame < GetParam().frames; ++frame) AddFrame(frame);
  const fs::path path = File("scene.ksdf");
  if (GetParam().old_mode) {
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), *GetParam().old_mode), 0);
  }
  ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
  int ready[2];
  int stop[2];
  int report[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string said;
    if (!BecomeNobody()) {
      said = "cannot become nobody\n";
    } else {
      int temporaries = 0;
      std::string opened;
      for (bool told = false;;) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
          const std::string name = entry.path().filename().string();
          if (name.ends_with(".saving")) ++temporaries;
          const int descriptor = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
          if (descriptor >= 0) {
            opened += "opened " + name + "\n";
            close(descriptor);
          }
        }
        if (!told) told = write(ready[1], "1", 1) == 1;
        pollfd stopped{stop[0], POLLIN, 0};
        if (poll(&stopped, 1, 0) > 0) break;
      }
      said = std::to_string(temporaries) + "\n" + opened;
    }
    const bool sent = write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    _exit(sent ? 0 : 1);
  }
  close(ready[1]);
  close(report[1]);
  char go = 0;
  const bool started = read(ready[0], &go, 1) == 1;
  const mode_t umask_before = umask(GetParam().umask);
  std::string failures;
  for (int save = 0; started && save < kRacedSaves; ++save) {
    const std::string error = SaveError(path);
    if (error != "saved") failures += error + "\n";
  }
  umask(umask_before);
  EXPECT_EQ(write(stop[1], "1", 1), 1);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(report[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, got);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (const int descriptor : {ready[0], stop[0], stop[1], report[0]}) close(descriptor);
  ASSERT_TRUE(started) << "the reader did not start: " << said;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndText(status);
  EXPECT_EQ(failures, "");
  const size_t first_line = said.find('\n');
  ASSERT_NE(first_line, std::string::npos) << said;
  // How often the reader came upon a temporary: the race, not its outcome.
  RecordProperty("temporaries_the_reader_listed", said.substr(0, first_line));
  EXPECT_EQ(said.substr(first_line + 1), "") << "what the other user opened";
  EXPECT_EQ(ModeOf(path), GetParam().expected);
  EXPECT_EQ(Names(), std::set<std::string>{"scene.ksdf"});
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateSaveTest,
                         testing::Values(PrivateSave{"Private", 0600, 022, 2000, 0600},
                                         PrivateSave{"PrivateOfOneChunk", 0600, 022, 1, 0600},
                                         PrivateSave{"GroupReadableOfAnotherGroup", 0640, 022, 2000, 0640},
                                         PrivateSave{"NewUnderUmask077", std::nullopt, 077, 2000, 0600}),
                         [](const testing::TestParamInfo<PrivateSave>& info) {
                           return std::string(info.param.name);
                         });

// ---- special files ------------------------------------------------------------------

struct SpecialPath {
  const char* name;
  // Makes the special file (in folder, or a pty or a pipe of the test's own)
  // and answers the path to save to. held takes the descriptors the test
  // keeps open; watch, when set, is one that would show bytes written.
  std::function<fs::path(const fs::path& folder, std::vector<int>& held, int* watch)> make;
  const char* what;  // what the save says the path is
};

void PrintTo(const SpecialPath& special, std::ostream* os) {
  *os << special.name;
}

class SpecialPathTest : public DocumentSaveTest, public testing::WithParamInterface<SpecialPath> {};

// A pty of the test's own: its terminal's path; held takes the master side.
fs::path MakePty(std::vector<int>& held, int* watch) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pty: " << std::strerror(errno);
    return {};
  }
  held.push_back(master);
  *watch = master;
  return ptsname(master);
}

fs::path MakeSocket(const fs::path& at, std::vector<int>& held) {
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, at.c_str(), sizeof(address.sun_path) - 1);
  if (listening < 0 || bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    ADD_FAILURE() << "no socket at " << at << ": " << std::strerror(errno);
  held.push_back(listening);
  return at;
}

// A save onto a special file, or a link to one, is refused with what it is:
// nothing is written to it or made beside it, and it stays what it was.
TEST_P(SpecialPathTest, IsRefusedWithWhatItIs) {
  StartScene();
  AddFrame(10);
  std::vector<int> held;
  int watch = -1;
  const fs::path path = GetParam().make(folder(), held, &watch);
  for (const int descriptor : held) Held(descriptor);
  ASSERT_FALSE(path.empty());
  const std::set<std::string> names = Names();
  const fs::file_type kind = fs::symlink_status(path).type();
  EXPECT_EQ(SaveError(path), path.string() + ": not saved: " + GetParam().what + "; nothing was written");
  EXPECT_EQ(fs::symlink_status(path).type(), kind);
  EXPECT_EQ(Names(), names);
  if (watch >= 0) {
    pollfd written{watch, POLLIN, 0};
    EXPECT_EQ(poll(&written, 1, 0), 0) << "bytes came out of it";
  }
  // The check before a run (the CLI's, for its pictures) refuses it alike.
  std::string reason;
  EXPECT_FALSE(hostsim::CanReplaceFile(path, &reason));
  EXPECT_EQ(reason, GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialPathTest,
    testing::Values(SpecialPath{"Fifo",
                                [](const fs::path& folder, std::vector<int>&, int*) {
                                  EXPECT_EQ(mkfifo((folder / "scene.ksdf").c_str(), 0600), 0);
                                  return folder / "scene.ksdf";
                                },
                                "it is a FIFO (named pipe)"},
                    SpecialPath{"Socket",
                                [](const fs::path& folder, std::vector<int>& held, int*) {
                                  return MakeSocket(folder / "scene.ksdf", held);
                                },
                                "it is a socket"},
                    SpecialPath{"Pty",
                                [](const fs::path&, std::vector<int>& held, int* watch) {
                                  return MakePty(held, watch);
                                },
                                "it is a character device"},
                    SpecialPath{"LinkToAFifo",
                                [](const fs::path& folder, std::vector<int>&, int*) {
                                  EXPECT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
                                  fs::create_symlink("fifo", folder / "scene.ksdf");
                                  return folder / "scene.ksdf";
                                },
                                "it is a link to a FIFO (named pipe)"},
                    SpecialPath{"LinkToASocket",
                                [](const fs::path& folder, std::vector<int>& held, int*) {
                                  MakeSocket(folder / "socket", held);
                                  fs::create_symlink(folder / "socket", folder / "scene.ksdf");
                                  return folder / "scene.ksdf";
                                },
                                "it is a link to a socket"},
                    SpecialPath{"LinkToAPty",
                                [](const fs::path& folder, std::vector<int>& held, int* watch) {
                                  fs::create_symlink(MakePty(held, watch), folder / "scene.ksdf");
                                  return folder / "scene.ksdf";
                                },
                                "it is a link to a character device"},
                    // The links the system makes for a process's descriptors.
                    SpecialPath{"ProcSelfFdOfAPipe",
                                [](const fs::path&, std::vector<int>& held, int* watch) {
                                  int ends[2];
                                  EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
                                  held.insert(held.end(), {ends[0], ends[1]});
                                  *watch = ends[0];
                                  return fs::path("/proc/self/fd") / std::to_string(ends[1]);
                                },
                                "it is a link to a FIFO (named pipe)"},
                    SpecialPath{"ProcSelfFdOfASocket",
                                [](const fs::path&, std::vector<int>& held, int* watch) {
                                  int ends[2];
                                  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
                                  held.insert(held.end(), {ends[0], ends[1]});
                                  *watch = ends[0];
                                  return fs::path("/proc/self/fd") / std::to_string(ends[1]);
                                },
                                "it is a link to a socket"},
                    SpecialPath{"ProcSelfFdOfAPty",
                                [](const fs::path&, std::vector<int>& held, int* watch) {
                                  const int terminal = open(MakePty(held, watch).c_str(), O_RDWR | O_NOCTTY);
                                  EXPECT_GE(terminal, 0);
                                  held.push_back(terminal);
                                  return fs::path("/proc/self/fd") / std::to_string(terminal);
                                },
                                "it is a link to a character device"}),
    [](const testing::TestParamInfo<SpecialPath>& info) { return std::string(info.param.name); });

// ---- folders ------------------------------------------------------------------------

struct FolderPath {
  const char* name;
  // Makes what the case needs in folder; answers the path to save to and
  // the folder to watch for a temporary.
  std::function<std::pair<fs::path, fs::path>(const fs::path& folder)> make;
  const char* what;
};

void PrintTo(const FolderPath& path, std::ostream* os) {
  *os << path.name;
}

class FolderPathTest : public DocumentSaveTest, public testing::WithParamInterface<FolderPath> {};

// A save to a folder says that it is one and that nothing was written, not
// that an old file is kept; no temporary is made.
TEST_P(FolderPathTest, SaysItIsAFolderAndNothingWasWritten) {
  StartScene();
  AddFrame(10);
  const auto [path, watched] = GetParam().make(folder());
  const std::set<std::string> names = Names(watched);
  const std::string error = SaveError(path);
  EXPECT_EQ(error, path.string() + ": not saved: " + GetParam().what + "; nothing was written");
  EXPECT_EQ(error.find("kept"), std::string::npos) << error;
  EXPECT_EQ(Names(watched), names);
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderPathTest,
                         testing::Values(FolderPath{"AFolder",
                                                    [](const fs::path& folder) {
                                                      fs::create_directory(folder / "sub");
                                                      return std::pair{folder / "sub", folder};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"AFolderWithATrailingSlash",
                                                    [](const fs::path& folder) {
                                                      fs::create_directory(folder / "sub");
                                                      return std::pair{folder / "sub/", folder / "sub"};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"TheFolderAsDot",
                                                    [](const fs::path& folder) {
                                                      return std::pair{folder / ".", folder};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"AFolderAsDotDot",
                                                    [](const fs::path& folder) {
                                                      fs::create_directory(folder / "sub");
                                                      return std::pair{folder / "sub" / "..", folder};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"Dot",
                                                    [](const fs::path&) {
                                                      return std::pair{fs::path("."), fs::path(".")};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"Root",
                                                    [](const fs::path&) {
                                                      return std::pair{fs::path("/"), fs::path("/")};
                                                    },
                                                    "it is a folder"},
                                         FolderPath{"AMissingFolderWithATrailingSlash",
                                                    [](const fs::path& folder) {
                                                      return std::pair{folder / "missing/", folder};
                                                    },
                                                    "it names a folder that is not there"},
                                         FolderPath{"ALinkToAFolder",
                                                    [](const fs::path& folder) {
                                                      fs::create_directory(folder / "sub");
                                                      fs::create_symlink("sub", folder / "scene.ksdf");
                                                      return std::pair{folder / "scene.ksdf", folder / "sub"};
                                                    },
                                                    "it is a link to a folder"}),
                         [](const testing::TestParamInfo<FolderPath>& info) {
                           return std::string(info.param.name);
                         });

// ---- symbolic links -----------------------------------------------------------------

struct LinkedPath {
  const char* name;
  // Makes the link folder/"link.ksdf" and whatever it leads to; answers the
  // file the save is to replace.
  std::function<fs::path(const fs::path& folder)> make;
  mode_t expected;  // the file's mode after the save (a new one: under umask 022)
};

void PrintTo(const LinkedPath& linked, std::ostream* os) {
  *os << linked.name;
}

class LinkedPathTest : public DocumentSaveTest, public testing::WithParamInterface<LinkedPath> {};

// An old document of mode at path.
void OldFile(const fs::path& path, mode_t mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "old";
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
}

// A save through a link replaces the file it leads to, in that file's folder,
// keeps its mode, and leaves the link as it was; a second save does so again,
// and an open of the link finds the document.
TEST_P(LinkedPathTest, ReplacesTheFileItLeadsToAndKeepsTheLink) {
  StartScene();
  AddFrame(10);
  const fs::path link = File("link.ksdf");
  const fs::path target = GetParam().make(folder());
  const fs::path text = fs::read_symlink(link);
  const std::set<std::string> names = Names();
  std::set<std::string> beside_target = Names(target.parent_path());
  beside_target.insert(target.filename().string());
  const mode_t umask_before = umask(022);
  for (const char* save : {"first", "second"}) {
    SCOPED_TRACE(save);
    EXPECT_EQ(SaveError(link), "saved");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), text);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(ModeOf(target), GetParam().expected);
    EXPECT_EQ(Names(target.parent_path()), beside_target);
    if (target.parent_path() != folder()) {
      EXPECT_EQ(Names(), names);
    }
    std::string error;
    EXPECT_EQ(LoadedFrames(target, &error), std::vector<int64_t>{10}) << error;
    EXPECT_EQ(LoadedFrames(link, &error), std::vector<int64_t>{10}) << error;
    AddFrame(10);  // already listed: the same document
  }
  umask(umask_before);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedPathTest,
    testing::Values(LinkedPath{"BesideIt",
                               [](const fs::path& folder) {
                                 OldFile(folder / "scene.ksdf", 0640);
                                 fs::create_symlink("scene.ksdf", folder / "link.ksdf");
                                 return folder / "scene.ksdf";
                               },
                               0640},
                    LinkedPath{"IntoASubfolder",
                               [](const fs::path& folder) {
                                 OldFile(folder / "sub" / "scene.ksdf", 0600);
                                 fs::create_symlink("sub/scene.ksdf", folder / "link.ksdf");
                                 return folder / "sub" / "scene.ksdf";
                               },
                               0600},
                    LinkedPath{"AbsoluteIntoAnotherFolder",
                               [](const fs::path& folder) {
                                 OldFile(folder / "other" / "scene.ksdf", 0644);
                                 fs::create_symlink(folder / "other" / "scene.ksdf", folder / "link.ksdf");
                                 return folder / "other" / "scene.ksdf";
                               },
                               0644},
                    LinkedPath{"UpAndAcross",
                               [](const fs::path& folder) {
                                 fs::create_directory(folder / "sub");
                                 OldFile(folder / "other" / "scene.ksdf", 0664);
                                 fs::create_symlink("sub/../other/scene.ksdf", folder / "link.ksdf");
                                 return folder / "other" / "scene.ksdf";
                               },
                               0664},
                    LinkedPath{"ThroughASecondLink",
                               [](const fs::path& folder) {
                                 OldFile(folder / "sub" / "scene.ksdf", 0600);
                                 fs::create_symlink("sub/scene.ksdf", folder / "middle.ksdf");
                                 fs::create_symlink("middle.ksdf", folder / "link.ksdf");
                                 return folder / "sub" / "scene.ksdf";
                               },
                               0600},
                    LinkedPath{"ToAFileNotYetThere",
                               [](const fs::path& folder) {
                                 fs::create_directory(folder / "sub");
                                 fs::create_symlink("sub/new.ksdf", folder / "link.ksdf");
                                 return folder / "sub" / "new.ksdf";
                               },
                               0644}),
    [](const testing::TestParamInfo<LinkedPath>& info) { return std::string(info.param.name); });

struct SharedFolderLink {
  const char* name;
  bool folder_of_nobody;  // the sticky folder's owner: nobody, or the saver (root)
  bool link_of_nobody;    // the link's maker
  bool followed;
};

void PrintTo(const SharedFolderLink& link, std::ostream* os) {
  *os << link.name;
}

class SharedFolderLinkTest : public DocumentSaveTest, public testing::WithParamInterface<SharedFolderLink> {};

// In a folder anyone may write to (mode 1777, as /tmp), a link is followed
// only when the saver or the folder's owner made it, as the system itself
// follows links there under protected_symlinks: another user cannot point
// the save at a file of their choosing.
TEST_P(SharedFolderLinkTest, IsFollowedOnlyWhenTheSaverOrTheFoldersOwnerMadeIt) {
  if (!RunsAsRoot() || !Nobody()) GTEST_SKIP() << "needs to run as root, to make links as the user nobody";
  StartScene();
  AddFrame(10);
  const Account nobody = *Nobody();
  const fs::path shared = File("shared");
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  if (GetParam().folder_of_nobody) {
    ASSERT_EQ(chown(shared.c_str(), nobody.user, nobody.group), 0);
  }
  const fs::path target = File("scene.ksdf");
  OldFile(target, 0644);
  const fs::path link = shared / "link.ksdf";
  fs::create_symlink(target, link);
  if (GetParam().link_of_nobody) {
    ASSERT_EQ(lchown(link.c_str(), nobody.user, nobody.group), 0);
  }
  std::string error = SaveError(link);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(Names(shared), std::set<std::string>{"link.ksdf"});
  if (GetParam().followed) {
    EXPECT_EQ(error, "saved");
    EXPECT_EQ(LoadedFrames(target, &error), std::vector<int64_t>{10}) << error;
  } else {
    EXPECT_EQ(error, link.string() + ": not saved: it is a link another user made in " + shared.string() +
                         ", a folder anyone may write to: such a link is not followed; nothing was written");
    EXPECT_EQ(ReadText(target), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(Makers, SharedFolderLinkTest,
                         testing::Values(SharedFolderLink{"MadeByTheSaver", false, false, true},
                                         SharedFolderLink{"MadeByTheFoldersOwner", true, true, true},
                                         SharedFolderLink{"MadeByAnotherUser", false, true, false}),
                         [](const testing::TestParamInfo<SharedFolderLink>& info) {
                           return std::string(info.param.name);
                         });

// ---- hard links -----------------------------------------------------------------------

struct HardLinked {
  const char* name;
  std::vector<const char*> others;  // the file's other names, in the test's folder
  bool through_a_symbolic_link;     // saved as link.ksdf, a link to the file
  const char* what;                 // what the save says of it, after "it" or "it is a link to FILE, which"
};

void PrintTo(const HardLinked& linked, std::ostream* os) {
  *os << linked.name;
}

class HardLinkedTest : public DocumentSaveTest, public testing::WithParamInterface<HardLinked> {};

// A save of a file with other hard links is refused with their count and how
// to save: every name keeps the old file. Saved to another path, the document
// is written; with the other links removed, the file is saved.
TEST_P(HardLinkedTest, IsRefusedWithTheCountAndHowToSave) {
  StartScene();
  AddFrame(10);
  const fs::path file = File("scene.ksdf");
  OldFile(file, 0644);
  for (const char* other : GetParam().others) {
    fs::create_directories(File(other).parent_path());
    fs::create_hard_link(file, File(other));
  }
  fs::path path = file;
  std::string subject = "it";
  if (GetParam().through_a_symbolic_link) {
    path = File("link.ksdf");
    fs::create_symlink("scene.ksdf", path);
    subject = "it is a link to " + (folder() / "scene.ksdf").string() + ", which";
  }
  const std::set<std::string> names = Names();
  EXPECT_EQ(SaveError(path),
            path.string() + ": not saved: " + subject + " " + GetParam().what + "; nothing was written");
  EXPECT_EQ(ReadText(file), "old");
  for (const char* other : GetParam().others) {
    EXPECT_EQ(ReadText(File(other)), "old") << other;
    EXPECT_TRUE(fs::equivalent(file, File(other))) << other;
  }
  EXPECT_EQ(StatusOf(file).st_nlink, GetParam().others.size() + 1);
  EXPECT_EQ(Names(), names);

  EXPECT_EQ(SaveError(File("copy.ksdf")), "saved");
  for (const char* other : GetParam().others) fs::remove(File(other));
  EXPECT_EQ(SaveError(path), "saved");
  std::string error;
  EXPECT_EQ(LoadedFrames(file, &error), std::vector<int64_t>{10}) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Links, HardLinkedTest,
    testing::Values(
        HardLinked{"OneOther",
                   {"other.ksdf"},
                   false,
                   "has 1 other hard link, which a save would leave holding the old document: save "
                   "to another path, or remove the other link first"},
        HardLinked{"TwoOthers",
                   {"other.ksdf", "sub/third.ksdf"},
                   false,
                   "has 2 other hard links, which a save would leave holding the old document: save "
                   "to another path, or remove the other links first"},
        HardLinked{"OneInAnotherFolder",
                   {"sub/other.ksdf"},
                   false,
                   "has 1 other hard link, which a save would leave holding the old document: save "
                   "to another path, or remove the other link first"},
        HardLinked{"ThroughASymbolicLink",
                   {"other.ksdf"},
                   true,
                   "has 1 other hard link, which a save would leave holding the old document: save "
                   "to another path, or remove the other link first"}),
    [](const testing::TestParamInfo<HardLinked>& info) { return std::string(info.param.name); });

// ---- read-only files ------------------------------------------------------------------

struct ReadOnly {
  const char* name;
  mode_t mode;
  bool saved_by_nobody;  // the saver: nobody (the file is root's), or the test's user
  const char* what;
};

void PrintTo(const ReadOnly& read_only, std::ostream* os) {
  *os << read_only.name;
}

class ReadOnlyTest : public DocumentSaveTest, public testing::WithParamInterface<ReadOnly> {};

// A file without write permission is refused, by root too when no write bit
// is set, as editors refuse it: the file stays byte for byte with its mode.
// Made writable by its owner, it is saved.
TEST_P(ReadOnlyTest, IsRefusedAndKept) {
  if (GetParam().saved_by_nobody && (!RunsAsRoot() || !Nobody()))
    GTEST_SKIP() << "needs to run as root, to save as the user nobody";
  StartScene();
  AddFrame(10);
  const fs::path path = File("scene.ksdf");
  OldFile(path, GetParam().mode);
  // A folder the saver may write in: only the file's mode stands in the way.
  ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
  const std::set<std::string> names = Names();
  const std::string expected = path.string() + ": not saved: it " + GetParam().what +
                               ": make it writable first, or save to another path; nothing was written";
  if (GetParam().saved_by_nobody) {
    const ChildEnd end = InChild([&] { return BecomeNobody() ? SaveError(path) : "cannot become nobody"; });
    EXPECT_TRUE(end.Exited()) << EndText(end.status);
    EXPECT_EQ(end.said, expected);
  } else {
    EXPECT_EQ(SaveError(path), expected);
  }
  EXPECT_EQ(ModeOf(path), GetParam().mode);
  // Read by its owner, who may make it readable.
  ASSERT_EQ(chmod(path.c_str(), GetParam().mode | 0400), 0);
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(Names(), names);

  ASSERT_EQ(chmod(path.c_str(), GetParam().mode | 0222), 0);
  EXPECT_EQ(SaveError(path), "saved");
  EXPECT_EQ(ModeOf(path), GetParam().mode | 0222);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReadOnlyTest,
    testing::Values(ReadOnly{"ReadableByAll", 0444, false, "is read-only (mode 0444)"},
                    ReadOnly{"ReadableByItsOwner", 0400, false, "is read-only (mode 0400)"},
                    ReadOnly{"ReadableAndExecutable", 0555, false, "is read-only (mode 0555)"},
                    ReadOnly{"NoPermissionAtAll", 0000, false, "is read-only (mode 0000)"},
                    ReadOnly{"ReadableByOwnerAndGroup", 0440, false, "is read-only (mode 0440)"},
                    ReadOnly{"WritableByItsOwnerAloneSavedByAnother", 0644, true,
                             "is read-only to this user (mode 0644)"},
                    ReadOnly{"WritableByItsGroupSavedByAnother", 0664, true,
                             "is read-only to this user (mode 0664)"}),
    [](const testing::TestParamInfo<ReadOnly>& info) { return std::string(info.param.name); });

// ---- another user's file --------------------------------------------------------------

struct OwnedFile {
  const char* name;
  bool user_nobody;   // the file's owner: nobody, or root
  bool group_nobody;  // its group: nobody's, or root's
  mode_t mode;
};

void PrintTo(const OwnedFile& owned, std::ostream* os) {
  *os << owned.name;
}

class OwnedFileTest : public DocumentSaveTest, public testing::WithParamInterface<OwnedFile> {};

// An extended attribute set on path, or false when the file system does not
// keep attributes of that name.
bool SetAttribute(const fs::path& path, const char* name, const std::string& value) {
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::optional<std::string> Attribute(const fs::path& path, const char* name) {
  char value[256];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof(value));
  if (length < 0) return std::nullopt;
  return std::string(value, static_cast<size_t>(length));
}

// Root saves a file of another owner or group: the file keeps its owner,
// group, mode and extended attributes, and its owner can read the new
// document.
TEST_P(OwnedFileTest, KeepsItsOwnerGroupModeAndAttributes) {
  if (!RunsAsRoot() || !Nobody()) GTEST_SKIP() << "needs to run as root, to give the file to the user nobody";
  StartScene();
  AddFrame(10);
  const Account nobody = *Nobody();
  const fs::path path = File("scene.ksdf");
  OldFile(path, GetParam().mode);
  const uid_t user = GetParam().user_nobody ? nobody.user : 0;
  const gid_t group = GetParam().group_nobody ? nobody.group : 0;
  ASSERT_EQ(chown(path.c_str(), user, group), 0);
  ASSERT_EQ(chmod(path.c_str(), GetParam().mode), 0);
  std::vector<const char*> attributes;
  for (const char* name : {"user.kestrove.note", "trusted.kestrove.note"}) {
    if (SetAttribute(path, name, std::string("kept: ") + name)) attributes.push_back(name);
  }
  if (attributes.empty()) RecordProperty("attributes", "this file system keeps none: not checked");

  EXPECT_EQ(SaveError(path), "saved");
  const struct stat status = StatusOf(path);
  EXPECT_EQ(status.st_uid, user);
  EXPECT_EQ(status.st_gid, group);
  EXPECT_EQ(status.st_mode & 07777, GetParam().mode);
  for (const char* name : attributes) EXPECT_EQ(Attribute(path, name), std::string("kept: ") + name);
  std::string error;
  EXPECT_EQ(LoadedFrames(path, &error), std::vector<int64_t>{10}) << error;
  if (GetParam().user_nobody) {
    const std::string document = ReadText(path);
    const ChildEnd end = InChild([&] { return BecomeNobody() ? ReadText(path) : "cannot become nobody"; });
    EXPECT_TRUE(end.Exited()) << EndText(end.status);
    EXPECT_TRUE(end.said == document) << "what its owner read: " << end.said.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, OwnedFileTest,
                         testing::Values(OwnedFile{"AnotherUsersPrivateFile", true, true, 0600},
                                         OwnedFile{"AnotherUsersFileOfRootsGroup", true, false, 0640},
                                         OwnedFile{"RootsFileOfAnotherGroup", false, true, 0660}),
                         [](const testing::TestParamInfo<OwnedFile>& info) {
                           return std::string(info.param.name);
                         });

// ---- long names ------------------------------------------------------------------------

struct LongName {
  const char* name;
  // The name's length, from the longest the folder takes and the length of
  // the process id the temporary holds.
  std::function<size_t(size_t longest, size_t id_digits)> length;
  bool short_temporary;  // the temporary takes a short name of its own
};

void PrintTo(const LongName& name, std::ostream* os) {
  *os << name.name;
}

class LongNameTest : public DocumentSaveTest, public testing::WithParamInterface<LongName> {};

// The longest name the test's folder takes: pathconf's.
size_t LongestName(const fs::path& folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : 255;
}

// The temporary beside a file of name adds a dot, the process id, a dot, 12
// letters and ".saving".
size_t NormalTemporaryLength(size_t name, size_t id_digits) {
  return name + 1 + id_digits + 1 + 12 + 7;
}

// A document whose name is up to the longest the folder takes is saved, saved
// again over itself and opened; its temporary fits the folder, with the
// file's name in it while that fits and a short name of its own beyond.
TEST_P(LongNameTest, IsSavedAgainAndOpened) {
  StartScene();
  AddFrame(10);
  const size_t longest = LongestName(folder());
  const size_t id_digits = std::to_string(getpid()).size();
  const size_t length = GetParam().length(longest, id_digits);
  ASSERT_GT(length, 5u);
  const std::string name = std::string(length - 5, 'n') + ".ksdf";
  const fs::path path = File(name);
  for (const char* save : {"new", "over itself"}) {
    SCOPED_TRACE(save);
    EXPECT_EQ(SaveError(path), "saved");
    std::string error;
    EXPECT_EQ(LoadedFrames(path, &error), std::vector<int64_t>{10}) << error;
    EXPECT_EQ(Names(), std::set<std::string>{name});
  }
  const std::string temporary =
      hostsim::TemporaryNameBeside(path, static_cast<uint64_t>(getpid()), longest).filename().string();
  EXPECT_LE(temporary.size(), longest);
  EXPECT_EQ(temporary.size() == hostsim::kShortTemporaryLength && temporary.starts_with(".kestrove-"),
            GetParam().short_temporary)
      << temporary;
  EXPECT_EQ(temporary.starts_with(name + "."), !GetParam().short_temporary) << temporary;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongNameTest,
    testing::Values(
        LongName{"TheLongest", [](size_t longest, size_t) { return longest; }, true},
        LongName{"OneShorterThanTheLongest", [](size_t longest, size_t) { return longest - 1; }, true},
        // Where a temporary of 20 more characters no longer fit.
        LongName{"TheLongestLessNineteen", [](size_t longest, size_t) { return longest - 19; }, true},
        LongName{"OneTooLongForTheFilesOwnTemporary",
                 [](size_t longest, size_t digits) { return longest - NormalTemporaryLength(0, digits) + 1; },
                 true},
        LongName{"TheLongestWithTheFilesOwnTemporary",
                 [](size_t longest, size_t digits) { return longest - NormalTemporaryLength(0, digits); },
                 false},
        LongName{"Short", [](size_t, size_t) { return size_t{10}; }, false}),
    [](const testing::TestParamInfo<LongName>& info) { return std::string(info.param.name); });

// ---- what saves that did not finish left ---------------------------------------------

struct Leftover {
  const char* name;
  // Plants names beside folder/"scene.ksdf" with the ids of dead processes.
  std::function<void(const fs::path& folder, pid_t dead, pid_t other_dead)> plant;
  int temporaries;          // how many of them a save or an open removes
  bool locked_while_saved;  // a live process holds a lock on every planted file meanwhile
};

void PrintTo(const Leftover& leftover, std::ostream* os) {
  *os << leftover.name;
}

class LeftoverTest : public DocumentSaveTest, public testing::WithParamInterface<Leftover> {};

// A temporary's name beside folder/"scene.ksdf", as a save of process makes it.
fs::path TemporaryOf(const fs::path& folder, pid_t process, const std::string& letters) {
  return folder / ("scene.ksdf." + std::to_string(process) + "." + letters + ".saving");
}

void PlantFile(const fs::path& path) {
  std::ofstream(path) << "part of a document";
  chmod(path.c_str(), 0600);
}

// The host message of a save or an open that removed count temporaries of path.
std::vector<std::string> RemovedMessage(const fs::path& path, int count) {
  if (count == 0) return {};
  if (count == 1)
    return {"removed 1 temporary of an earlier save of " + path.string() + " that did not finish"};
  return {"removed " + std::to_string(count) + " temporaries of earlier saves of " + path.string() +
          " that did not finish"};
}

// Forks a process that holds a write lock on each of paths until it is told to
// end (a byte on the answer's descriptor); -1 when it could not take them.
struct LockHolder {
  pid_t process = -1;
  int end = -1;
};

LockHolder HoldLocks(const std::vector<fs::path>& paths) {
  int ready[2];
  int end[2];
  if (pipe(ready) != 0 || pipe(end) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(end[1]);
    std::vector<int> open_files;
    bool locked = true;
    for (const fs::path& path : paths) {
      const int descriptor = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      locked = locked && descriptor >= 0 && fcntl(descriptor, F_SETLK, &lock) == 0;
      open_files.push_back(descriptor);
    }
    const char answer = locked ? 1 : 0;
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char told = 0;
    _exit(read(end[0], &told, 1) == 1 ? 0 : 1);
  }
  close(ready[1]);
  close(end[0]);
  char answer = 0;
  const bool locked = read(ready[0], &answer, 1) == 1 && answer == 1;
  close(ready[0]);
  if (!locked) {
    close(end[1]);
    waitpid(child, nullptr, 0);
    return {};
  }
  return {child, end[1]};
}

void Release(const LockHolder& holder) {
  if (holder.process < 0) return;
  EXPECT_EQ(write(holder.end, "1", 1), 1);
  close(holder.end);
  waitpid(holder.process, nullptr, 0);
}

// A save and an open of scene.ksdf each remove the temporaries that saves of it
// by processes that no longer run left beside it, say so in one host message,
// and leave every other name alone: a temporary of a running process or of
// another file, one a live process holds a lock on, a name of a temporary's
// form that is a link, a folder or a FIFO, and one without a process id.
TEST_P(LeftoverTest, ASaveAndAnOpenRemoveThoseOfDeadProcessesAndSaySo) {
  StartScene();
  AddFrame(10);
  const fs::path path = File("scene.ksdf");
  ASSERT_EQ(SaveError(path), "saved");
  const pid_t dead = DeadProcess();
  const pid_t other_dead = DeadProcess();
  const std::set<std::string> before = Names();
  for (const char* action : {"save", "open"}) {
    SCOPED_TRACE(action);
    GetParam().plant(folder(), dead, other_dead);
    const std::set<std::string> planted = Names();
    std::vector<fs::path> planted_files;
    for (const std::string& name : planted) {
      if (!before.contains(name)) planted_files.push_back(File(name));
    }
    const LockHolder holder = GetParam().locked_while_saved ? HoldLocks(planted_files) : LockHolder{};
    if (GetParam().locked_while_saved) {
      ASSERT_GE(holder.process, 0) << "the locks were not taken";
    }
    const std::vector<std::string> messages = MessagesOf([&] {
      if (std::string(action) == "save") {
        EXPECT_EQ(SaveError(path), "saved");
      } else {
        std::string error;
        EXPECT_EQ(LoadedFrames(path, &error), std::vector<int64_t>{10}) << error;
      }
    });
    Release(holder);
    EXPECT_EQ(messages, RemovedMessage(path, GetParam().temporaries));
    const std::set<std::string> after = Names();
    EXPECT_EQ(planted.size() - after.size(), static_cast<size_t>(GetParam().temporaries));
    EXPECT_TRUE(std::includes(planted.begin(), planted.end(), after.begin(), after.end()));
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
    if (fs::exists(File("behind"))) {
      EXPECT_EQ(ReadText(File("behind")), "not a temporary");
    }
    // The next save finds nothing left to remove, or, the lock released, the
    // temporaries it kept.
    EXPECT_EQ(
        MessagesOf([&] { EXPECT_EQ(SaveError(path), "saved"); }),
        RemovedMessage(path, GetParam().locked_while_saved ? static_cast<int>(planted_files.size()) : 0));
    for (const std::string& name : Names()) {
      if (!before.contains(name)) fs::remove_all(File(name));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoverTest,
    testing::Values(Leftover{"OneOfADeadProcess",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               PlantFile(TemporaryOf(folder, dead, "planted00001"));
                             },
                             1, false},
                    Leftover{"ThreeOfTwoDeadProcesses",
                             [](const fs::path& folder, pid_t dead, pid_t other_dead) {
                               PlantFile(TemporaryOf(folder, dead, "planted00001"));
                               PlantFile(TemporaryOf(folder, dead, "planted00002"));
                               PlantFile(TemporaryOf(folder, other_dead, "planted00003"));
                             },
                             3, false},
                    Leftover{"OneWithTheShortNameOfALongFile",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               // A name no folder takes with more: the short form.
                               PlantFile(hostsim::TemporaryNameBeside(folder / "scene.ksdf",
                                                                      static_cast<uint64_t>(dead), 0));
                             },
                             1, false},
                    Leftover{"OneOfARunningProcess",
                             [](const fs::path& folder, pid_t, pid_t) {
                               PlantFile(TemporaryOf(folder, 1, "planted00001"));
                             },
                             0, false},
                    Leftover{"OneOfADeadProcessLockedByALiveOne",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               PlantFile(TemporaryOf(folder, dead, "planted00001"));
                             },
                             0, true},
                    Leftover{"ALinkOfATemporarysName",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               std::ofstream(folder / "behind") << "not a temporary";
                               fs::create_symlink("behind", TemporaryOf(folder, dead, "planted00001"));
                             },
                             0, false},
                    Leftover{"AFolderOfATemporarysName",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               fs::create_directory(TemporaryOf(folder, dead, "planted00001"));
                             },
                             0, false},
                    Leftover{"AFifoOfATemporarysName",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               EXPECT_EQ(mkfifo(TemporaryOf(folder, dead, "planted00001").c_str(), 0600), 0);
                             },
                             0, false},
                    Leftover{"OneOfAnotherFile",
                             [](const fs::path& folder, pid_t dead, pid_t) {
                               PlantFile(folder /
                                         ("other.ksdf." + std::to_string(dead) + ".planted00001.saving"));
                             },
                             0, false},
                    Leftover{"OneWithoutAProcessId",
                             [](const fs::path& folder, pid_t, pid_t) {
                               PlantFile(folder / "scene.ksdf.planted00001.saving");
                             },
                             0, false}),
    [](const testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

struct UnremovableLeftover {
  const char* name;
  int temporaries;
};

void PrintTo(const UnremovableLeftover& leftover, std::ostream* os) {
  *os << leftover.name;
}

class UnremovableLeftoverTest : public DocumentSaveTest,
                                public testing::WithParamInterface<UnremovableLeftover> {};

// An open by a user who may read the folder but not write in it finds
// temporaries of dead saves it cannot remove, says so in one message with
// the system's reason, and opens the document.
TEST_P(UnremovableLeftoverTest, AreNamedWithTheReason) {
  if (!RunsAsRoot() || !Nobody()) GTEST_SKIP() << "needs to run as root, to open as the user nobody";
  StartScene();
  AddFrame(10);
  const fs::path path = File("scene.ksdf");
  ASSERT_EQ(SaveError(path), "saved");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
  const pid_t dead = DeadProcess();
  for (int planted = 0; planted < GetParam().temporaries; ++planted) {
    const fs::path temporary = TemporaryOf(folder(), dead, "planted0000" + std::to_string(planted));
    PlantFile(temporary);
    ASSERT_EQ(chmod(temporary.c_str(), 0644), 0);
  }
  const std::set<std::string> names = Names();
  const ChildEnd end = InChild([&] {
    if (!BecomeNobody()) return std::string("cannot become nobody");
    std::string said;
    for (const std::string& message : MessagesOf([&] {
           std::string error;
           if (LoadedFrames(path, &error) != std::vector<int64_t>{10}) said += "not opened: " + error + "\n";
         }))
      said += message + "\n";
    return said;
  });
  EXPECT_TRUE(end.Exited()) << EndText(end.status);
  const std::string count = std::to_string(GetParam().temporaries);
  EXPECT_EQ(end.said, "cannot remove " + count +
                          (GetParam().temporaries == 1 ? " temporary of an earlier save of "
                                                       : " temporaries of earlier saves of ") +
                          path.string() + " that did not finish (Permission denied)\n");
  EXPECT_EQ(Names(), names);
}

INSTANTIATE_TEST_SUITE_P(Counts, UnremovableLeftoverTest,
                         testing::Values(UnremovableLeftover{"One", 1}, UnremovableLeftover{"Two", 2}),
                         [](const testing::TestParamInfo<UnremovableLeftover>& info) {
                           return std::string(info.param.name);
                         });

struct KilledSave {
  const char* name;
  // The call of the save's fault point at which its process is killed, from
  // the count a whole save makes: its chunks, its flush, its rename.
  std::function<int64_t(int64_t calls)> nth;
  bool longest_name;
  const char* then;  // "save" or "open"
  // The temporary's mode: 0600 while it is written, the old file's (0644)
  // once it is whole.
  mode_t left_mode;
};

void PrintTo(const KilledSave& killed, std::ostream* os) {
  *os << killed.name;
}

class KilledSaveTest : public DocumentSaveTest, public testing::WithParamInterface<KilledSave> {};

// A process killed (SIGKILL) in the middle of a save leaves the old file byte
// for byte and its temporary, whose name holds its id, and which no other
// user could read (mode 0600) until it was whole. The next save or open removes it and says so once.
TEST_P(KilledSaveTest, LeavesATemporaryTheNextSaveOrOpenRemoves) {
  StartScene();
  for (int32_t frame = 0; frame < 2000; ++frame) AddFrame(frame);
  const std::string name = GetParam().longest_name ? std::string(LongestName(folder()) - 5, 'n') + ".ksdf"
                                                   : std::string("scene.ksdf");
  const fs::path path = File(name);
  ASSERT_EQ(SaveError(path), "saved");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  const std::string old_file = ReadText(path);
  std::string error;
  const std::optional<std::vector<int64_t>> old_frames = LoadedFrames(path, &error);
  AddFrame(5000);
  const int64_t calls_before = host().faults().Calls(hostsim::FaultPoint::kFileWrite);
  ASSERT_EQ(SaveError(File("count.ksdf")), "saved");
  const int64_t calls = host().faults().Calls(hostsim::FaultPoint::kFileWrite) - calls_before;
  ASSERT_GT(calls, 4) << "the save is to take several chunks";
  fs::remove(File("count.ksdf"));

  const ChildEnd end = InChild([&] {
    host().effects().SetSink([](const hostsim::Effect& effect) {
      if (std::holds_alternative<hostsim::FaultInjected>(effect)) raise(SIGKILL);
    });
    host().faults().Arm(hostsim::FaultPoint::kFileWrite, GetParam().nth(calls));
    return "not killed: " + SaveError(path);
  });
  ASSERT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL) << EndText(end.status) << end.said;
  EXPECT_EQ(ReadText(path), old_file);
  std::set<std::string> left = Names();
  ASSERT_EQ(left.size(), 2u);
  left.erase(name);
  const std::string temporary = *left.begin();
  if (GetParam().longest_name) {
    const std::string id = std::to_string(end.child);
    EXPECT_EQ(temporary.size(), hostsim::kShortTemporaryLength) << temporary;
    EXPECT_TRUE(temporary.starts_with(".kestrove-")) << temporary;
    EXPECT_NE(temporary.find("." + std::string(10 - id.size(), '0') + id + "."), std::string::npos)
        << temporary;
  } else {
    EXPECT_TRUE(temporary.starts_with(name + "." + std::to_string(end.child) + ".")) << temporary;
  }
  EXPECT_TRUE(temporary.ends_with(".saving")) << temporary;
  EXPECT_EQ(ModeOf(File(temporary)), GetParam().left_mode);

  const bool saves = std::string(GetParam().then) == "save";
  const std::vector<std::string> messages = MessagesOf([&] {
    if (saves) {
      EXPECT_EQ(SaveError(path), "saved");
    } else {
      EXPECT_EQ(LoadedFrames(path, &error), old_frames) << error;
    }
  });
  EXPECT_EQ(messages, RemovedMessage(path, 1));
  EXPECT_EQ(Names(), std::set<std::string>{name});
  if (saves) {
    EXPECT_NE(ReadText(path), old_file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledSaveTest,
    testing::Values(
        KilledSave{"BeforeItsFirstChunkThenASave", [](int64_t) { return int64_t{1}; }, false, "save", 0600},
        KilledSave{"AfterTwoChunksThenAnOpen", [](int64_t) { return int64_t{3}; }, false, "open", 0600},
        KilledSave{"BeforeItsFlushThenASave", [](int64_t calls) { return calls - 1; }, false, "save", 0644},
        KilledSave{"BeforeItsRenameThenAnOpen", [](int64_t calls) { return calls; }, false, "open", 0644},
        KilledSave{"OfTheLongestNameThenASave", [](int64_t) { return int64_t{3}; }, true, "save", 0600},
        KilledSave{"OfTheLongestNameThenAnOpen", [](int64_t calls) { return calls; }, true, "open", 0644}),
    [](const testing::TestParamInfo<KilledSave>& info) { return std::string(info.param.name); });

// ---- a file-size limit ------------------------------------------------------------------

struct SizeLimit {
  const char* name;
  // The limit, from the size of the document's file.
  std::function<rlim_t(rlim_t document)> limit;
  bool old_file;  // a file there before
  bool saved;     // the document fits under the limit
};

void PrintTo(const SizeLimit& limit, std::ostream* os) {
  *os << limit.name;
}

class SizeLimitTest : public DocumentSaveTest, public testing::WithParamInterface<SizeLimit> {};

// A save in a process under a file-size limit (setrlimit RLIMIT_FSIZE, as
// ulimit -f sets it) that the document exceeds fails with that reason, keeps
// the old file byte for byte and removes its temporary; the process lives
// on, without the signal the limit raised pending or held back. A document
// under the limit is saved.
TEST_P(SizeLimitTest, FailsTheSaveWithItsReasonAndKeepsTheOldFile) {
  StartScene();
  for (int32_t frame = 0; frame < 2000; ++frame) AddFrame(frame);
  ASSERT_EQ(SaveError(File("count.ksdf")), "saved");
  const auto size = static_cast<rlim_t>(fs::file_size(File("count.ksdf")));
  fs::remove(File("count.ksdf"));
  const fs::path path = File("scene.ksdf");
  if (GetParam().old_file) OldFile(path, 0644);
  const std::set<std::string> names = Names();
  const rlim_t limit = GetParam().limit(size);

  const ChildEnd end = InChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    rlimit file_size{};
    getrlimit(RLIMIT_FSIZE, &file_size);
    file_size.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) return std::string("cannot set the limit");
    std::string said = SaveError(path);
    sigset_t held;
    sigset_t pending;
    sigprocmask(SIG_BLOCK, nullptr, &held);
    sigpending(&pending);
    if (sigismember(&held, SIGXFSZ) == 1) said += "; SIGXFSZ is held back";
    if (sigismember(&pending, SIGXFSZ) == 1) said += "; SIGXFSZ is pending";
    return said;
  });
  ASSERT_TRUE(end.Exited()) << EndText(end.status);
  if (GetParam().saved) {
    EXPECT_EQ(end.said, "saved");
    std::string error;
    EXPECT_EQ(LoadedFrames(path, &error)->size(), 2000u) << error;
    return;
  }
  EXPECT_EQ(end.said, path.string() + ": not saved: cannot write the new file: its " + std::to_string(size) +
                          " bytes are more than the file-size limit of " + std::to_string(limit) +
                          " bytes this process runs under (File too large)" +
                          (GetParam().old_file ? "; the old file is kept" : ""));
  if (GetParam().old_file) {
    EXPECT_EQ(ReadText(path), "old");
  }
  EXPECT_EQ(Names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SizeLimitTest,
    testing::Values(SizeLimit{"NothingMayBeWritten", [](rlim_t) { return rlim_t{0}; }, true, false},
                    SizeLimit{"AHundredBytes", [](rlim_t) { return rlim_t{100}; }, true, false},
                    SizeLimit{"OneChunk", [](rlim_t) { return rlim_t{hostsim::kReplacementChunk}; }, true,
                              false},
                    SizeLimit{"OneByteShort", [](rlim_t document) { return document - 1; }, true, false},
                    SizeLimit{"ANewFileOfAHundredBytes", [](rlim_t) { return rlim_t{100}; }, false, false},
                    SizeLimit{"TheDocumentsSize", [](rlim_t document) { return document; }, true, true}),
    [](const testing::TestParamInfo<SizeLimit>& info) { return std::string(info.param.name); });

// ---- the rules of a document and of a picture ------------------------------------------

struct RuledFile {
  const char* name;
  std::function<void(const fs::path& path)> make;
  bool replaced_as_a_document;  // by ReplaceFileWhole with kDocumentRules, as a save does
  bool replaced_as_a_picture;   // by Host::ReplaceFile, as the CLI writes its SVG pictures
};

void PrintTo(const RuledFile& ruled, std::ostream* os) {
  *os << ruled.name;
}

class RuledFileTest : public DocumentSaveTest, public testing::WithParamInterface<RuledFile> {};

// A document refuses a hard-linked or read-only file; a picture replaces any
// regular file, as the CLI's pictures always have; neither writes onto a
// folder or a FIFO.
TEST_P(RuledFileTest, IsReplacedAsItsRulesSay) {
  const std::string bytes = "new";
  const auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (const bool document : {true, false}) {
    SCOPED_TRACE(document ? "as a document" : "as a picture");
    const fs::path path = File(document ? "document" : "picture");
    GetParam().make(path);
    const hostsim::FileReplacement replaced =
        document ? hostsim::ReplaceFileWhole(path, span, {}, hostsim::kDocumentRules)
                 : hostsim::Host::ReplaceFile(path, span);
    const bool expected = document ? GetParam().replaced_as_a_document : GetParam().replaced_as_a_picture;
    EXPECT_EQ(replaced.outcome == hostsim::FileReplacementOutcome::kReplaced, expected) << replaced.reason;
    EXPECT_EQ(replaced.refused, !expected);
    if (fs::is_regular_file(fs::symlink_status(path))) {
      EXPECT_EQ(ReadText(path), expected ? "new" : "old");
    }
    std::string reason;
    EXPECT_EQ(document ? hostsim::CanReplaceFile(path, &reason, hostsim::kDocumentRules)
                       : hostsim::Host::CanReplaceFile(path, &reason),
              expected)
        << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RuledFileTest,
    testing::Values(
        RuledFile{"APlainFile", [](const fs::path& path) { OldFile(path, 0644); }, true, true},
        RuledFile{"AReadOnlyFile", [](const fs::path& path) { OldFile(path, 0444); }, false, true},
        RuledFile{"AHardLinkedFile",
                  [](const fs::path& path) {
                    OldFile(path, 0644);
                    fs::create_hard_link(path, path.string() + ".other");
                  },
                  false, true},
        RuledFile{"AFolder", [](const fs::path& path) { fs::create_directory(path); }, false, false},
        RuledFile{"AFifo", [](const fs::path& path) { mkfifo(path.c_str(), 0600); }, false, false}),
    [](const testing::TestParamInfo<RuledFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test

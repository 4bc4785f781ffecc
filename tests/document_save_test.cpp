// A save writes its file under a fresh name of its own and renames it into
// place: nothing already at a name beside the file is followed, written or
// removed, the old file's permissions stay, no other user can read the new
// bytes before they are in place, and two processes that save one file at
// once each leave a whole document. A file-size limit fails a save with its
// reason.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/documents/file_replacement.h"
#include "tests/support/document_save_fixture.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace kestrove_test

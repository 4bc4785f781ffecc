// A file's name may be as long as its folder takes and still be saved again.
// A save that did not finish (its process killed) leaves a temporary that the
// next save or open of the path removes, and says so.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "hostsim/documents/file_replacement.h"
#include "tests/support/document_save_fixture.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace kestrove_test

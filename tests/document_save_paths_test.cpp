// What the path of a save is decides what the save does: a link is followed
// to its file, which is replaced, and that file keeps its owner, group, mode
// and attributes; a folder, a special file, a file with other hard links or
// a read-only one is refused before anything is written.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "hostsim/documents/file_replacement.h"
#include "tests/support/document_save_fixture.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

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

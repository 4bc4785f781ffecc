// File replacement with the POSIX calls: the path examined
// (replacement_target_posix.h), the temporary opened with
// O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600 and locked (fcntl), written
// with SIGXFSZ held back, given the old file's owner and group (fchown),
// extended attributes and mode (fchmod), fsync, rename, fsync of the folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) || defined(__APPLE__)
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostsim/documents/file_replacement.h"
#include "hostsim/documents/replacement_target_posix.h"

namespace hostsim {

namespace {

// Names tried before giving up: only a folder that holds files of our names
// in great number, or an attacker who guesses them, could take them all.
constexpr int kNameAttempts = 100;
// The longest name a folder takes when it does not say.
constexpr size_t kUsualNameMax = 255;

size_t NameMax(const std::filesystem::path& folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : kUsualNameMax;
}

// The mask new files get, read without changing it where the system tells
// it (Linux 4.7 on), set and set back otherwise.
mode_t CurrentUmask() {
#if defined(__linux__)
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
#endif
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The names in folder that end as a temporary's does (".saving"), read with
// opendir rather than std::filesystem for the reason ReadLink gives
// (replacement_target_posix.cpp), and without a copy of the others;
// false when it cannot be read.
bool TemporaryNamesIn(const std::filesystem::path& folder, std::vector<std::string>* names) {
  static constexpr std::string_view kEnd = ".saving";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  try {
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name.size() > kEnd.size() && name.substr(name.size() - kEnd.size()) == kEnd)
        names->emplace_back(name);
    }
  } catch (...) {
    closedir(listing);
    throw;
  }
  closedir(listing);
  return true;
}

// The file-size signal held back while the temporary is written: a write
// beyond the limit then fails with EFBIG instead of killing the process. A
// signal that write raised is taken before the mask is set back, and only
// such a one.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGXFSZ);
    held_ = pthread_sigmask(SIG_BLOCK, &signal_, &before_) == 0;
    sigset_t pending;
    pending_before_ = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;
  ~FileSizeSignalHeld() {
    if (!held_) return;
    const int error = errno;
    sigset_t pending;
    if (!pending_before_ && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
      int taken = 0;
      sigwait(&signal_, &taken);  // pending: returns at once
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    errno = error;
  }

 private:
  sigset_t signal_;
  sigset_t before_;
  bool held_ = false;
  bool pending_before_ = false;
};

// The extended attributes of the file at from (no link) on the open file,
// each that the system lets this process set; the others are left out.
void CopyAttributes(const std::filesystem::path& from, int descriptor) {
#if defined(__linux__) || defined(__APPLE__)
#if defined(__linux__)
  const auto list = [&](char* names, size_t size) { return llistxattr(from.c_str(), names, size); };
  const auto get = [&](const char* name, void* value, size_t size) {
    return lgetxattr(from.c_str(), name, value, size);
  };
  const auto set = [&](const char* name, const void* value, size_t size) {
    return fsetxattr(descriptor, name, value, size, 0);
  };
#else
  const auto list = [&](char* names, size_t size) {
    return listxattr(from.c_str(), names, size, XATTR_NOFOLLOW);
  };
  const auto get = [&](const char* name, void* value, size_t size) {
    return getxattr(from.c_str(), name, value, size, 0, XATTR_NOFOLLOW);
  };
  const auto set = [&](const char* name, const void* value, size_t size) {
    return fsetxattr(descriptor, name, value, size, 0, 0);
  };
#endif
  ssize_t size = list(nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = list(names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    const ssize_t length = get(name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    const ssize_t got = get(name, value.data(), value.size());
    if (got < 0) continue;
    set(name, value.data(), static_cast<size_t>(got));
  }
#else
  (void)from;
  (void)descriptor;
#endif
}

// The file a replacement made, and only it: the name it created is removed
// again unless the file took the path's place, and only while that name
// still holds it. Whatever else is or comes to be at a name beside the path
// is never opened, written or removed. While it is open the maker holds a
// write lock on it, which tells RemoveDeadTemporaries in another process
// that it is being written.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (!name_.empty()) {
      struct stat named {};
      if (lstat(name_.c_str(), &named) == 0 && named.st_dev == made_.st_dev && named.st_ino == made_.st_ino)
        unlink(name_.c_str());
    }
    Close();
  }

  // False, with errno, when no new file can be made beside target. Mode
  // 0600: no other user can open it while it is written.
  bool Create(const std::filesystem::path& target) {
    const size_t name_max = NameMax(FolderOf(target));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::filesystem::path name =
          TemporaryNameBeside(target, static_cast<uint64_t>(getpid()), name_max);
      descriptor_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (descriptor_ >= 0) {
        name_ = name;
        if (fstat(descriptor_, &made_) != 0) {
          const int error = errno;
          unlink(name_.c_str());
          name_.clear();
          Close();
          errno = error;
          return false;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(descriptor_, F_SETLK, &lock);  // a file system without locks: the process id alone tells
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  bool Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
  }

  // The old file's owner and group where this process may give them (root
  // may; the owner may give a group it is in); its own otherwise.
  void KeepOwner(const struct stat& old_file) {
    if (old_file.st_uid == made_.st_uid && old_file.st_gid == made_.st_gid) return;
    if (fchown(descriptor_, old_file.st_uid, old_file.st_gid) == 0) return;
    if (old_file.st_gid != made_.st_gid) (void)fchown(descriptor_, static_cast<uid_t>(-1), old_file.st_gid);
  }

  // A close can report a write that failed late.
  bool Close() {
    if (descriptor_ < 0) return true;
    const bool closed = close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
  }

  // At the path now: it stays.
  void Renamed() { name_.clear(); }

  int descriptor() const { return descriptor_; }
  const std::filesystem::path& name() const { return name_; }

 private:
  int descriptor_ = -1;
  std::filesystem::path name_;
  struct stat made_ {};
};

}  // namespace

FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails, const ReplacementRules& rules) {
  // An injected failure is what a lost drive answers.
  const auto fails = [&] {
    if (!step_fails || !step_fails()) return false;
    errno = EIO;
    return true;
  };
  const auto not_written = [](const std::string& what) {
    const int error = errno;
    return FileReplacement{FileReplacementOutcome::kNotWritten, what + " (" + SystemWord(error) + ")"};
  };
  Target target;
  std::string refusal;
  if (!Examine(path, rules, &target, &refusal)) return {FileReplacementOutcome::kNotWritten, refusal, true};
  const std::filesystem::path folder = FolderOf(target.name);
  NewFile file;
  if (!file.Create(target.name)) return not_written("cannot create a new file in " + folder.string());
  {
    const FileSizeSignalHeld held;
    for (size_t at = 0; at < bytes.size(); at += kReplacementChunk) {
      if (fails()) return not_written("cannot write the new file");
      if (file.Write(bytes.subspan(at, std::min(kReplacementChunk, bytes.size() - at)))) continue;
      struct rlimit limit {};
      if (errno == EFBIG && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return not_written("cannot write the new file: its " + std::to_string(bytes.size()) +
                           " bytes are more than the file-size limit of " +
                           std::to_string(static_cast<unsigned long long>(limit.rlim_cur)) +
                           " bytes this process runs under");
      }
      return not_written("cannot write the new file");
    }
  }
  // Its own mode last: until now no one but its maker could open it.
  if (target.exists) {
    file.KeepOwner(target.status);
    CopyAttributes(target.name, file.descriptor());
  }
  const mode_t mode = target.exists ? (target.status.st_mode & 0777) : (0666 & ~CurrentUmask());
  if (fchmod(file.descriptor(), mode) != 0) return not_written("cannot give the new file its permissions");
  if (fails() || fsync(file.descriptor()) != 0 || !file.Close())
    return not_written("cannot flush the new file to the disk");
  if (fails() || rename(file.name().c_str(), target.name.c_str()) != 0)
    return not_written("cannot put the new file in its place");
  file.Renamed();
  const int folder_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool flushed = folder_descriptor >= 0 && fsync(folder_descriptor) == 0;
  const int number = errno;
  if (folder_descriptor >= 0) close(folder_descriptor);
  if (!flushed) {
    return {FileReplacementOutcome::kReplacedNotFlushed,
            "cannot flush its folder " + folder.string() + " to the disk (" + SystemWord(number) + ")"};
  }
  return {};
}

bool CanReplaceFile(const std::filesystem::path& path, std::string* reason, const ReplacementRules& rules) {
  Target target;
  if (!Examine(path, rules, &target, reason)) return false;
  NewFile probe;
  if (probe.Create(target.name)) return true;
  const int error = errno;
  *reason = "cannot create a new file in " + FolderOf(target.name).string() + " (" + SystemWord(error) + ")";
  return false;
}

TemporaryCleanup RemoveDeadTemporaries(const std::filesystem::path& path) {
  Target target;
  std::string refusal;
  const std::filesystem::path beside =
      Examine(path, kEveryRegularFile, &target, &refusal) ? target.name : path;
  TemporaryCleanup cleanup;
  const std::filesystem::path name = beside.filename();
  if (name.empty()) return cleanup;
  const pid_t own = getpid();
  const std::filesystem::path folder = FolderOf(beside);
  std::vector<std::string> names;
  if (!TemporaryNamesIn(folder, &names)) return cleanup;
  for (const std::string& entry : names) {
    const std::optional<uint64_t> process = TemporaryProcess(entry, name);
    if (!process || *process > static_cast<uint64_t>(INT_MAX)) continue;
    const auto maker = static_cast<pid_t>(*process);
    // Running (EPERM: another user's process), or this one.
    if (maker == own || kill(maker, 0) == 0 || errno != ESRCH) continue;
    const std::filesystem::path temporary = beside.parent_path() / entry;
    const int descriptor = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) continue;  // a link, or not this user's to read
    // A lock held: a process of that id in another process namespace, or on
    // another machine that shares the folder, is writing it.
    struct stat opened {};
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    struct stat named {};
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK &&
        lstat(temporary.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      if (unlink(temporary.c_str()) == 0) {
        ++cleanup.removed;
      } else if (cleanup.not_removed++ == 0) {
        cleanup.reason = SystemWord(errno);
      }
    }
    close(descriptor);
  }
  return cleanup;
}

}  // namespace hostsim

// File replacement with the POSIX calls: open with O_CREAT | O_EXCL |
// O_NOFOLLOW, fchmod, write, fsync, rename, fsync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "hostsim/documents/file_replacement.h"

namespace hostsim {

namespace {

// Names tried before giving up: only a folder that holds files of our names
// in great number, or an attacker who guesses them, could take them all.
constexpr int kNameAttempts = 100;

std::string SystemWord(int number) {
  return std::generic_category().message(number);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file a replacement made, and only it: the name it created is removed
// again unless the file took the path's place. Whatever else is or comes to
// be at a name beside the path is never opened, written or removed.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    Close();
    if (!name_.empty()) unlink(name_.c_str());
  }

  // False, with errno, when no new file can be made beside path. 0666: the
  // umask makes of it the mode a new file has.
  bool Create(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::filesystem::path name = FreshNameBeside(path);
      descriptor_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (descriptor_ >= 0) {
        name_ = name;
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
};

}  // namespace

FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails) {
  // An injected failure is what a lost drive answers.
  const auto fails = [&] {
    if (!step_fails || !step_fails()) return false;
    errno = EIO;
    return true;
  };
  const auto not_written = [](const char* what) {
    const int error = errno;
    return FileReplacement{FileReplacementOutcome::kNotWritten,
                           std::string(what) + " (" + SystemWord(error) + ")"};
  };
  struct stat old_file {};
  const bool replacing = stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
  NewFile file;
  if (!file.Create(path)) {
    const int error = errno;
    return {FileReplacementOutcome::kNotWritten,
            "cannot create a new file in " + FolderOf(path).string() + " (" + SystemWord(error) + ")"};
  }
  if (replacing && fchmod(file.descriptor(), old_file.st_mode & 0777) != 0)
    return not_written("cannot give the new file the old one's permissions");
  for (size_t at = 0; at < bytes.size(); at += kReplacementChunk) {
    if (fails() || !file.Write(bytes.subspan(at, std::min(kReplacementChunk, bytes.size() - at))))
      return not_written("cannot write the new file");
  }
  if (fails() || fsync(file.descriptor()) != 0 || !file.Close())
    return not_written("cannot flush the new file to the disk");
  if (fails() || rename(file.name().c_str(), path.c_str()) != 0)
    return not_written("cannot put the new file in its place");
  file.Renamed();
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool flushed = folder >= 0 && fsync(folder) == 0;
  const int number = errno;
  if (folder >= 0) close(folder);
  if (!flushed) {
    return {
        FileReplacementOutcome::kReplacedNotFlushed,
        "cannot flush its folder " + FolderOf(path).string() + " to the disk (" + SystemWord(number) + ")"};
  }
  return {};
}

bool CanReplaceFile(const std::filesystem::path& path, std::string* reason) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    *reason = "it is a folder";
    return false;
  }
  NewFile probe;
  if (probe.Create(path)) return true;
  const int error = errno;
  *reason = "cannot create a new file in " + FolderOf(path).string() + " (" + SystemWord(error) + ")";
  return false;
}

}  // namespace hostsim

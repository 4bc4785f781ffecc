#include "hostsim/documents/replacement_target_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace hostsim {

namespace {

// Links followed from the path before giving up, as the system does (ELOOP).
constexpr int kLinkHops = 40;

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What a file of a kind other than a regular file is, in a few words.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

// The text of the link at path. Read here rather than by std::filesystem,
// whose calls that report by an error code end the program when memory runs
// out: this one throws std::bad_alloc, as the rest of the host's reads do.
bool ReadLink(const std::filesystem::path& path, std::string* text) {
  for (size_t size = 256;; size *= 2) {
    text->resize(size);
    const ssize_t length = readlink(path.c_str(), text->data(), size);
    if (length < 0) return false;
    if (static_cast<size_t>(length) < size) {
      text->resize(static_cast<size_t>(length));
      return true;
    }
  }
}

}  // namespace

std::string SystemWord(int number) {
  return std::generic_category().message(number);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

bool Examine(const std::filesystem::path& path, const ReplacementRules& rules, Target* target,
             std::string* refusal) {
  if (path.empty()) {
    *refusal = "it is an empty path";
    return false;
  }
  // Along the links by their text, to the name of the file they lead to.
  std::filesystem::path current = path;
  bool named = true;  // the links end at a name that is no link, or at none
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      named = errno == ENOENT;
      break;
    }
    if (!S_ISLNK(status.st_mode)) {
      target->exists = true;
      target->status = status;
      break;
    }
    target->through_link = true;
    if (hops == kLinkHops) {
      named = false;
      break;
    }
    // Reading a link is not following it, so the system's own guard
    // (protected_symlinks, where it is on) is kept here too: in a sticky
    // folder anyone may write to, a link is followed only when the saver or
    // the folder's owner made it.
    const std::filesystem::path folder = FolderOf(current);
    struct stat folder_status {};
    if (stat(folder.c_str(), &folder_status) == 0 && (folder_status.st_mode & S_ISVTX) != 0 &&
        (folder_status.st_mode & S_IWOTH) != 0 && status.st_uid != geteuid() &&
        status.st_uid != folder_status.st_uid) {
      *refusal = std::string(hops == 0 ? "it is" : "it leads to") + " a link another user made in " +
                 folder.string() + ", a folder anyone may write to: such a link is not followed";
      target->name = current;
      return false;
    }
    std::string text;
    if (!ReadLink(current, &text)) {
      named = false;
      break;
    }
    const std::filesystem::path leads_to(text);
    current = leads_to.is_absolute() ? leads_to : folder / leads_to;
  }
  target->name = current;

  // A name that is no link: its kind decides.
  if (target->exists) {
    if (!S_ISREG(target->status.st_mode)) {
      *refusal =
          std::string(target->through_link ? "it is a link to " : "it is ") + KindOf(target->status.st_mode);
      return false;
    }
  } else {
    // No name at the end of the links, or none the text leads to: what the
    // system finds following them itself. A link it makes (/proc/self/fd/1,
    // say) leads to a pipe, a socket or a deleted file where no name does.
    struct stat followed {};
    if (stat(path.c_str(), &followed) != 0) {
      const int error = errno;
      if (error == ENOENT && named && !current.filename().empty()) return true;  // a new file
      if (error == ENOENT && named) {
        *refusal = "it names a folder that is not there";
        return false;
      }
      *refusal = "it cannot be examined (" + SystemWord(error) + ")";
      return false;
    }
    if (!S_ISREG(followed.st_mode)) {
      *refusal = std::string(target->through_link ? "it is a link to " : "it is ") + KindOf(followed.st_mode);
    } else {
      *refusal = "it is a link to a file that has no name the host can reach";
    }
    return false;
  }

  const std::string subject = target->through_link ? "it is a link to " + current.string() + ", which" : "it";
  const mode_t mode = target->status.st_mode;
  if (rules.refuse_read_only) {
    if ((mode & 0222) == 0) {
      *refusal = subject + " is read-only (mode " + ModeText(mode) +
                 "): make it writable first, or save to another path";
      return false;
    }
    if (geteuid() != 0 && faccessat(AT_FDCWD, current.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
      *refusal = subject + " is read-only to this user (mode " + ModeText(mode) +
                 "): make it writable first, or save to another path";
      return false;
    }
  }
  if (rules.refuse_other_links && target->status.st_nlink > 1) {
    const auto others = static_cast<unsigned long long>(target->status.st_nlink - 1);
    *refusal = OtherLinksRefusal(subject, others);
    return false;
  }
  return true;
}

}  // namespace hostsim

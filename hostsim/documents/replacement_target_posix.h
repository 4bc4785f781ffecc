// What a path is for a replacement with the POSIX calls: lstat along its
// links, by their text, to the file they lead to (a link in a sticky folder
// anyone may write to is followed only when the saver or the folder's owner
// made it), then stat as the system follows them; and the file's kind, mode
// and links against the rules.
#ifndef KESTROVE_HOSTSIM_REPLACEMENT_TARGET_POSIX_H
#define KESTROVE_HOSTSIM_REPLACEMENT_TARGET_POSIX_H

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "hostsim/documents/file_replacement.h"

namespace hostsim {

// The system's word for an errno value.
std::string SystemWord(int number);
// The folder a file of path is in; "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// The file a replacement of a path puts its bytes in place of: the path, or
// the name its links lead to.
struct Target {
  std::filesystem::path name;
  bool through_link = false;
  bool exists = false;
  struct stat status {};  // of name, when it exists
};

// Where the bytes for path go, or false with what path is (a clause about
// it) when the replacement refuses it.
bool Examine(const std::filesystem::path& path, const ReplacementRules& rules, Target* target,
             std::string* refusal);

}  // namespace hostsim

#endif

// Replacing a file whole, so that its path holds the old file or the complete
// new one at every moment, even across a power loss, and nothing else is
// touched. The new bytes go to a temporary: a file of a fresh name beside the
// file to replace, created exclusively (never through a link, never onto a
// name that exists) and readable by its creator alone until it is written;
// it is flushed to the disk, given the old file's permission bits, owner,
// group and extended attributes where the system keeps them and lets the
// saver set them, renamed over the file, and the folder flushed after it. Two
// replacements of one path at once each leave their own file or the other's,
// whole. The host writes document files and the CLI its pictures this way.
//
// What the path is decides where the bytes go. A symbolic link is followed:
// the file it leads to is replaced, in that file's folder, and the link stays
// (a link in a folder anyone may write to, such as /tmp, is followed only
// when the saver or the folder's owner made it, as Linux's protected_symlinks
// has it). A folder, a FIFO, a socket, a device (or a link to one) is
// refused before anything is made. The rules below may refuse a regular file
// too. A refusal is an outcome of kNotWritten with refused set.
//
// A temporary's name holds its maker's process id, and the maker holds a lock
// on it while it writes: RemoveDeadTemporaries removes those of a path that a
// process killed in the middle of a save left behind.
#ifndef KESTROVE_HOSTSIM_FILE_REPLACEMENT_H
#define KESTROVE_HOSTSIM_FILE_REPLACEMENT_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace hostsim {

enum class FileReplacementOutcome {
  kReplaced,
  // Nothing was changed: a file at the path is as it was, and the new file
  // is removed again.
  kNotWritten,
  // The new file is at the path, but its folder could not be flushed: a
  // power loss may still bring back the old one.
  kReplacedNotFlushed,
};

struct FileReplacement {
  FileReplacementOutcome outcome = FileReplacementOutcome::kReplaced;
  // What failed, with the system's word for it; empty when replaced. For a
  // refusal, what the path is, as a clause about it: "it is a folder", "it is
  // a link to a FIFO (named pipe)", "it is read-only (mode 0444)".
  std::string reason;
  // Nothing was made: what is at the path made the replacement refuse it
  // before a temporary was created (outcome kNotWritten).
  bool refused = false;
};

// Which regular files a replacement refuses besides the rest.
struct ReplacementRules {
  // A file with other hard links: the rename would give the new bytes to the
  // path alone, and the other names would keep the old file.
  bool refuse_other_links = true;
  // A file without write permission: one with no write bit at all (mode
  // 0444, say), whoever saves, root too; for any saver but root also one
  // whose permissions deny the saver writing.
  bool refuse_read_only = true;
};

// The refusal of a file that has OTHERS names besides: SUBJECT ("it", or the
// link's clause) and what to do instead.
std::string OtherLinksRefusal(const std::string& subject, unsigned long long others);

// The host's documents: refused when hard-linked or read-only.
inline constexpr ReplacementRules kDocumentRules{};
// Every regular file replaced, whatever its links and permission bits, as
// the CLI's SVG pictures have been written (their writer may choose
// kDocumentRules).
inline constexpr ReplacementRules kEveryRegularFile{false, false};

// The bytes are written in chunks of this size.
inline constexpr size_t kReplacementChunk = 4096;

// Writes bytes to path as above. step_fails, when given, is asked before each
// chunk, the flush of the new file and the rename: true fails that step as a
// full disk or a lost drive would. A write beyond the process's file-size
// limit (RLIMIT_FSIZE, ulimit -f) fails the replacement with that reason
// instead of killing the process with SIGXFSZ.
FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails = {},
                                 const ReplacementRules& rules = kDocumentRules);

// Whether ReplaceFileWhole can put a file at path: path is nothing the
// replacement refuses, and a new file can be made in the folder of the file
// it would replace (one is made and removed again). False with the reason
// otherwise ("it is a folder", "cannot create a new file in ...").
bool CanReplaceFile(const std::filesystem::path& path, std::string* reason,
                    const ReplacementRules& rules = kDocumentRules);

// The system's file calls would stop at a NUL byte and reach another file:
// true, with error saying so, when path holds one.
bool PathHoldsNul(const std::filesystem::path& path, std::string* error);

// ---- temporaries ---------------------------------------------------------------

// The temporary beside target (the file to replace) that process would
// create: target's own name, a dot, the process id, a dot, 12 random letters
// and digits and ".saving". When that is longer than name_max, the longest
// name the folder takes, the temporary has a short name of its own instead,
// of kShortTemporaryLength characters: ".kestrove-", 16 hexadecimal digits
// of a hash of target's name, a dot, the process id in 10 digits, a dot, the
// 12 letters and ".saving". The letters are random anew at each call, so that
// two processes that replace one file try different names.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target, uint64_t process,
                                          size_t name_max);
inline constexpr size_t kShortTemporaryLength = 57;

// The process id in name when name (a file name, no folder) is one a
// temporary beside a file called target_name has; nothing otherwise.
std::optional<uint64_t> TemporaryProcess(const std::filesystem::path& name,
                                         const std::filesystem::path& target_name);

struct TemporaryCleanup {
  int removed = 0;
  // Temporaries of processes that no longer run that could not be removed,
  // and the system's word for the first.
  int not_removed = 0;
  std::string reason;
};

// Removes the temporaries beside the file a replacement of path would
// replace (path, or where its links lead) whose process no longer runs: a
// regular file of a temporary's name (TemporaryProcess) whose process id is
// that of no running process and on which no process holds a lock. Anything
// else of such a name (a link, a folder, a FIFO) is left alone.
TemporaryCleanup RemoveDeadTemporaries(const std::filesystem::path& path);

}  // namespace hostsim

#endif

// Replacing a file whole, so that its path holds the old file or the complete
// new one at every moment, even across a power loss, and nothing else is
// touched. The new bytes go to a file of a fresh name beside the old one,
// created exclusively (never through a link, never onto a name that exists),
// with the old file's permission bits where the system keeps them (not on
// Windows, where it takes its folder's); that file is flushed to the disk,
// renamed over the path, and the folder flushed after it. Two replacements of
// one path at once each leave their own file or the other's, whole. The host
// writes document files and the CLI its pictures this way.
#ifndef KESTROVE_HOSTSIM_FILE_REPLACEMENT_H
#define KESTROVE_HOSTSIM_FILE_REPLACEMENT_H

#include <cstdint>
#include <filesystem>
#include <functional>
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
  std::string reason;  // what failed, with the system's word for it; empty when replaced
};

// The bytes are written in chunks of this size.
inline constexpr size_t kReplacementChunk = 4096;

// Writes bytes to path as above. step_fails, when given, is asked before each
// chunk, the flush of the new file and the rename: true fails that step as a
// full disk or a lost drive would.
FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails = {});

// Whether ReplaceFileWhole can put a file at path: a new file can be made in its
// folder (one is made and removed again) and path is no folder. False with
// the reason otherwise.
bool CanReplaceFile(const std::filesystem::path& path, std::string* reason);

// A name for a new file beside path: path's own name, a dot, 12 random
// letters and digits, and ".saving". Random anew at each call, so that two
// processes that replace one path try different names.
std::filesystem::path FreshNameBeside(const std::filesystem::path& path);

}  // namespace hostsim

#endif

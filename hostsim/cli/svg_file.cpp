/*
 * Decides whether a picture may be written to a path, and writes it. SvgFileRefusal belongs before
 * the run and compares the path with the run's inputs; SvgFileUsedByRun belongs after it, when the
 * files the run opened or wrote are known. WriteSvgPicture repeats neither check, so both have to
 * come first. It writes in one of three ways: through the program's own stream, in place to a FIFO
 * or device, or by replacing a file. Each of the three returns none when all is well and otherwise
 * the message to show.
 */
#include "hostsim/cli/svg_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>

#include "hostsim/host_documents.h"

namespace kestrove_cli {

namespace {

namespace fs = std::filesystem;

// Whether descriptor is open on the file at path (through a link, such as
// /dev/stdout, too).
bool DescriptorOpensFile(int descriptor, const std::string& path) {
  // Device and inode together identify a file however its path is spelled. A path that does not
  // exist or a closed descriptor makes a stat call fail, and the answer is no.
  struct stat open_file {};
  struct stat file {};
  return fstat(descriptor, &open_file) == 0 && stat(path.c_str(), &file) == 0 &&
         open_file.st_dev == file.st_dev && open_file.st_ino == file.st_ino;
}

// Whether the path holds something that is written in place: a FIFO, a
// device, standard output or standard error. A rename would put a plain file
// in its place.
bool WrittenInPlace(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return false;
  // A missing path has already answered no above, so a new file goes the way of a replacement, as
  // regular files do.
  return !S_ISREG(file.st_mode) && !S_ISDIR(file.st_mode);
}

// Whether the file starts as an SVG picture does, as this program writes
// them: the svg element first, after an XML declaration or not. An empty
// file holds nothing to lose.
bool StartsAsSvg(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char start[1024] = {};
  file.read(start, sizeof start);
  // A file shorter than the buffer makes read fail, but gcount still tells how many bytes arrived.
  std::string_view head(start, static_cast<size_t>(file.gcount()));
  if (head.empty()) return true;
  if (head.starts_with("<?xml")) {
    // The declaration has to end within the 1024 bytes read, or the file does not count as SVG.
    const size_t declaration_end = head.find("?>");
    if (declaration_end == std::string_view::npos) return false;
    head.remove_prefix(declaration_end + 2);
    while (!head.empty() &&
           (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
      head.remove_prefix(1);
  }
  // The character after the name must end it, so "<svgx" is refused; the size test keeps head[4]
  // in range. A comment or DOCTYPE before the element also makes the answer no.
  return head.size() > 4 && head.starts_with("<svg") &&
         std::string_view(" \t\r\n>").find(head[4]) != std::string_view::npos;
}

// With an error code, equivalent answers false instead of throwing when a path does not exist, so
// a new SVG path matches nothing.
bool Same(const fs::path& one, const fs::path& other) {
  std::error_code ignored;
  return fs::equivalent(one, other, ignored);
}

// The file of the library's res/ folder that svg_path is, if any.
std::optional<fs::path> ResourceFileAt(const std::string& svg_path, const fs::path& library) {
  std::error_code failed;
  // A library without a res/ folder sets failed at once, so the loop does not start and the answer
  // is none.
  for (fs::recursive_directory_iterator file(library.parent_path() / "res", failed), end;
       !failed && file != end; file.increment(failed)) {
    if (file->is_regular_file(failed) && Same(svg_path, file->path())) return file->path();
  }
  return std::nullopt;
}

std::optional<std::string> WriteInPlace(const std::string& svg_path, std::string_view picture) {
  // There is no O_CREAT or O_TRUNC, as the target exists and is not a regular file. O_NOCTTY keeps
  // a terminal from becoming the controlling one.
  const int file = open(svg_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return std::string(std::strerror(errno));
  size_t done = 0;
  while (done < picture.size()) {
    const ssize_t written = write(file, picture.data() + done, picture.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The reason is copied before close, which may change errno.
      const std::string reason = written < 0 ? std::strerror(errno) : "nothing could be written";
      close(file);
      return reason;
    }
    done += static_cast<size_t>(written);
  }
  // Some file systems report a failed write only at close, so its answer counts too.
  if (close(file) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

const char* const kNothingRun = ": the picture would replace it, so nothing was run";

}  // namespace

std::optional<std::string> SvgFileRefusal(const std::string& svg_path, const RunInputs& inputs) {
  // Comes first because a picture for the program's own output goes through the stream and
  // replaces nothing, even when that output is redirected to a regular file.
  if (DescriptorOpensFile(STDOUT_FILENO, svg_path) || DescriptorOpensFile(STDERR_FILENO, svg_path))
    return std::nullopt;
  if (WrittenInPlace(svg_path)) {
    // Asked now so that a target without write permission is reported before the run and not after
    // it.
    if (access(svg_path.c_str(), W_OK) != 0)
      return "cannot write the SVG file '" + svg_path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  if (!inputs.script.empty() && Same(svg_path, inputs.script))
    return "the SVG file '" + svg_path + "' is the script '" + inputs.script + "'" + kNothingRun;
  // An empty script name means the script comes from standard input, so descriptor 0 is compared
  // instead of a path.
  if (inputs.script.empty() && DescriptorOpensFile(STDIN_FILENO, svg_path))
    return "the SVG file '" + svg_path + "' is the file standard input reads the script from" + kNothingRun;
  if (Same(svg_path, inputs.library))
    return "the SVG file '" + svg_path + "' is the plug-in's library '" + inputs.library.string() + "'" +
           kNothingRun;
  if (const std::optional<fs::path> resource = ResourceFileAt(svg_path, inputs.library))
    return "the SVG file '" + svg_path + "' is '" + resource->string() +
           "', a file of the plug-in's res/ folder" + kNothingRun;
  std::error_code ignored;
  // Applies only to a regular file that exists; a path with nothing there passes on to the next
  // check.
  if (fs::is_regular_file(svg_path, ignored) && !StartsAsSvg(svg_path))
    return "the SVG file '" + svg_path +
           "' is there and is not an SVG picture: the picture replaces only an SVG file, so nothing was run";
  std::string reason;
  if (!hostsim::HostDocuments::CanReplaceFile(svg_path, &reason))
    return "cannot write the SVG file '" + svg_path + "': " + reason;
  return std::nullopt;
}

std::optional<std::string> SvgFileUsedByRun(const std::string& svg_path,
                                            const std::set<fs::path>& files_used) {
  for (const fs::path& used : files_used) {
    // Compared as files and not as text, so "a.svg" and "./a.svg" count as the same.
    if (!Same(svg_path, used)) continue;
    return "the SVG file '" + svg_path + "' is '" + used.string() +
           "', a file this run opened or wrote: the picture is not written, so that file stays as it is";
  }
  return std::nullopt;
}

std::optional<std::string> WriteSvgPicture(const std::string& svg_path, std::string_view picture,
                                           std::ostream& out, std::ostream& errors) {
  // Writing through the stream keeps the picture behind text that is still buffered there. When
  // both streams lead to the same file, out is used.
  for (std::ostream* stream : {&out, &errors}) {
    if (!DescriptorOpensFile(stream == &out ? STDOUT_FILENO : STDERR_FILENO, svg_path)) continue;
    *stream << picture << std::flush;
    return std::nullopt;
  }
  if (WrittenInPlace(svg_path)) {
    if (std::optional<std::string> failed = WriteInPlace(svg_path, picture))
      return "writing the SVG file '" + svg_path + "' failed: " + *failed;
    return std::nullopt;
  }
  const hostsim::FileReplacement written = hostsim::HostDocuments::ReplaceFile(
      svg_path, std::span(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()));
  if (written.outcome == hostsim::FileReplacementOutcome::kReplaced) return std::nullopt;
  // Outcomes other than kReplaced count as failures, even one that left the picture in place; the
  // ending of the message tells the user which file is there now.
  return "writing the SVG file '" + svg_path + "' failed: " + written.reason +
         (written.outcome == hostsim::FileReplacementOutcome::kNotWritten
              ? "; a file that was there is kept as it was"
              : "; the picture is in place");
}

}  // namespace kestrove_cli

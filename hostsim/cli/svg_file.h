// Where --svg FILE puts the picture, and what it may not replace. A FIFO, a
// device or the file standard output or standard error writes to is written
// into in place, never renamed over. Any other path gets a file replaced
// whole, as documents are (Host::ReplaceFile), but only where there is no
// file, an empty one or an SVG picture: never a file the run reads (the
// script, the library and its res/ files, a document it opens) or writes.
#ifndef KESTROVE_HOSTSIM_CLI_SVG_FILE_H
#define KESTROVE_HOSTSIM_CLI_SVG_FILE_H

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace kestrove_cli {

// What a run reads that is known before it starts.
struct RunInputs {
  std::string script;  // empty when the script comes from standard input
  std::filesystem::path library;
};

// Before the run: why the picture may not go to svg_path, or nothing when
// the run may go ahead.
std::optional<std::string> SvgFileRefusal(const std::string& svg_path, const RunInputs& inputs);

// After the run: why the picture may not replace svg_path, one of the files
// a line opened or wrote, or nothing.
std::optional<std::string> SvgFileUsedByRun(const std::string& svg_path,
                                            const std::set<std::filesystem::path>& files_used);

// Writes picture to svg_path (through out or errors when it is the file
// that stream writes to): what failed, or nothing.
std::optional<std::string> WriteSvgPicture(const std::string& svg_path, std::string_view picture,
                                           std::ostream& out, std::ostream& errors);

}  // namespace kestrove_cli

#endif

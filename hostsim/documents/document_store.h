// Saving a document to a document file (format: document_file.h) and loading
// one back, playing the host's part: each tag's private data comes from its
// write entry; a loaded tag is allocated, initialised, given its container and
// then its read entry on a stream over its private data.
#ifndef KESTROVE_HOSTSIM_DOCUMENT_STORE_H
#define KESTROVE_HOSTSIM_DOCUMENT_STORE_H

#include <cstdint>
#include <filesystem>
#include <string>

struct HostNode;

namespace hostsim {

struct HostState;

// Writes the file as ReplaceFileWhole does (file_replacement.h) under
// kDocumentRules: PATH holds the old file or the whole new one at every
// moment. False, with error ("PATH: not saved: what") and a host message,
// when a write entry answers false, when PATH is refused (a folder, a special
// file, a file with other hard links or a read-only one: "...; nothing was
// written"), when the file cannot be written (the old file is kept), and
// when the new file is in place but its folder could not be flushed to the
// disk. First it removes the temporaries of PATH that saves which did not
// finish left, with one host message.
bool SaveDocumentFile(HostState& state, HostNode& document, const std::filesystem::path& path,
                      std::string* error);

// The largest document file the host opens: 256 MiB.
inline constexpr std::uintmax_t kLargestDocumentFile = std::uintmax_t{256} << 20;

// The loaded document, called name (empty: the name the file holds), or
// null with error and a host message: "PATH: byte N: what" when the file is
// damaged or a tag refuses its data; "PATH: what" when it is no regular file,
// is larger than kLargestDocumentFile (neither is read), cannot be read, or
// the host runs out of memory. A failed load leaves nothing behind: every
// object and tag instance it made is deleted. First it removes the
// temporaries of PATH that saves which did not finish left, with one host
// message.
HostNode* LoadDocumentFile(HostState& state, const std::filesystem::path& path, const std::string& name,
                           std::string* error);

}  // namespace hostsim

#endif

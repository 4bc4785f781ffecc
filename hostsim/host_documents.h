// The stand-in host's facade, documents and files: a document saved and
// loaded, a tag's private data written to and read from a host stream, and
// files replaced whole as the host writes documents (file_replacement.h).
#ifndef KESTROVE_HOSTSIM_HOST_DOCUMENTS_H
#define KESTROVE_HOSTSIM_HOST_DOCUMENTS_H

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/documents/file_replacement.h"

namespace hostsim {

struct HostState;

class HostDocuments {
 public:
  HostDocuments(const HostDocuments&) = delete;
  HostDocuments& operator=(const HostDocuments&) = delete;

  bool SaveDocument(HostNode* document, const std::filesystem::path& path, std::string* error = nullptr);
  // The loaded document, called name (empty: as the file says). Null (with
  // error "PATH: byte N: what", or "PATH: not enough memory to load ...")
  // when the load fails; nothing stays loaded.
  HostNode* LoadDocument(const std::filesystem::path& path, std::string* error = nullptr,
                         const std::string& name = {});
  // The write and read entries on a host stream. read_position, when given,
  // gets the byte of bytes at which the read entry stopped.
  int32_t WriteTag(HostNode* tag, std::vector<uint8_t>* bytes);
  int32_t ReadTag(HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level = 0,
                  int64_t* read_position = nullptr);

  // By default every regular file is replaced, hard-linked or read-only too,
  // as the CLI's pictures always were; kDocumentRules refuses those as a
  // document save does.
  static bool CanReplaceFile(const std::filesystem::path& path, std::string* reason,
                             const ReplacementRules& rules = kEveryRegularFile);
  static FileReplacement ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                     const ReplacementRules& rules = kEveryRegularFile);

 protected:
  explicit HostDocuments(HostState& state) : state_(state) {}
  ~HostDocuments() = default;

 private:
  HostState& state_;
};

}  // namespace hostsim

#endif

/*
 * Forwards each facade call to the free function that does the work, adding the shared state where
 * one is needed. Saving and loading check their arguments first.
 */
#include "hostsim/host_documents.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/document_store.h"

namespace hostsim {

int32_t HostDocuments::WriteTag(HostNode* tag, std::vector<uint8_t>* bytes) {
  // Qualified, because the plain name would find this member instead of the free function.
  return hostsim::WriteTag(state_, tag, bytes);
}

int32_t HostDocuments::ReadTag(HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level,
                               int64_t* read_position) {
  return hostsim::ReadTag(state_, tag, bytes, level, read_position);
}

bool HostDocuments::SaveDocument(HostNode* document, const std::filesystem::path& path, std::string* error) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    // A wrong node is reported as a breach by the caller; error is left as it was.
    state_.Breach("SaveDocument: not a live document");
    return false;
  }
  // Calls that take a C string would stop at the NUL and reach a different file.
  if (PathHoldsNul(path, error)) return false;
  return SaveDocumentFile(state_, *document, path, error);
}

HostNode* HostDocuments::LoadDocument(const std::filesystem::path& path, std::string* error,
                                      const std::string& name) {
  if (PathHoldsNul(path, error)) return nullptr;
  return LoadDocumentFile(state_, path, name, error);
}

bool HostDocuments::CanReplaceFile(const std::filesystem::path& path, std::string* reason,
                                   const ReplacementRules& rules) {
  return hostsim::CanReplaceFile(path, reason, rules);
}

FileReplacement HostDocuments::ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                           const ReplacementRules& rules) {
  // The empty function means no write step is made to fail on purpose.
  return ReplaceFileWhole(path, bytes, {}, rules);
}

}  // namespace hostsim

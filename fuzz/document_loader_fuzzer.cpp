// Feeds each input as a document file to the host: first to the decoder
// alone, as it is and with its checksum made to fit, then the fitted one
// through the host's load, which gives each tag its private data
// on the plug-in's read entry. Any input must load or fail with a reason;
// a crash, a sanitizer report, a hang, a broken host rule, or a host block
// or object left behind after the document is deleted is a finding. So is
// a loaded document whose save does not load again, or loads to a document
// that saves other bytes: what loads is what the host can hold.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/started_host.h"
#include "hostsim/documents/document_file.h"
#include "hostsim/host.h"

namespace kestrove_fuzz {
namespace {

struct LoaderRun {
  std::unique_ptr<hostsim::Host> host;
  std::filesystem::path folder;
  size_t baseline_blocks = 0;
  size_t baseline_objects = 0;
};

LoaderRun& TheRun() {
  static LoaderRun run;
  return run;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** document loader: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// A file that decodes encodes back to the same bytes: the format has one
// spelling for each document.
void CheckDecoder(std::span<const uint8_t> bytes) {
  hostsim::DocumentFileError error;
  const std::optional<hostsim::DocumentRecord> record = hostsim::DecodeDocumentFile(bytes, &error);
  if (!record) {
    if (error.what.empty()) Fail("a file refused without a reason");
    if (error.position > bytes.size()) Fail("the error lies past the end of the file");
    return;
  }
  const std::vector<uint8_t> again = hostsim::EncodeDocumentFile(*record);
  if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
    Fail("a decoded file encodes to other bytes");
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// document saved, loaded again and saved again: both files the same bytes.
// The document is deleted.
void CheckSavedAgain(hostsim::Host& host, HostNode* document, const std::filesystem::path& folder) {
  const std::filesystem::path saved = folder / "saved.ksdf";
  const bool written = host.SaveDocument(document, saved);
  host.DeleteNode(document);
  if (!written) return;
  std::string error;
  HostNode* again = host.LoadDocument(saved, &error);
  if (again == nullptr) Fail("a loaded document's save does not load: " + error);
  const std::filesystem::path resaved = folder / "resaved.ksdf";
  const bool rewritten = host.SaveDocument(again, resaved);
  host.DeleteNode(again);
  if (rewritten && FileBytes(saved) != FileBytes(resaved))
    Fail("a loaded document's save loads to a document that saves other bytes");
}

}  // namespace
}  // namespace kestrove_fuzz

// The plug-in is loaded and started once, as the real host keeps it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kestrove_fuzz::LoaderRun& run = kestrove_fuzz::TheRun();
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrove-document-fuzz.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  run.folder = pattern;
  run.host = kestrove_fuzz::StartedHost(KESTROVE_PLUGIN_PATH);
  run.baseline_blocks = run.host->allocator().LiveCount();
  run.baseline_objects = run.host->LivePluginObjects().Total();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrove_fuzz::LoaderRun& run = kestrove_fuzz::TheRun();
  hostsim::Host& host = *run.host;
  kestrove_fuzz::CheckDecoder(std::span<const uint8_t>(data, size));
  // The input with its checksum made to fit, so that a change anywhere
  // reaches the structure behind the checksum (the suite tests the checksum).
  std::vector<uint8_t> bytes(data, data + size);
  hostsim::SealDocumentFile(bytes);
  kestrove_fuzz::CheckDecoder(bytes);

  const std::filesystem::path file = run.folder / "input.ksdf";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) kestrove_fuzz::Fail("cannot write " + file.string());
  }
  std::string error;
  HostNode* document = host.LoadDocument(file, &error);
  if (document == nullptr) {
    if (error.empty()) kestrove_fuzz::Fail("a load failed without a reason");
  } else {
    // What was loaded is played once, then saved again, as a user would.
    host.Evaluate(document);
    kestrove_fuzz::CheckSavedAgain(host, document, run.folder);
  }
  if (host.HasBreach())
    kestrove_fuzz::Fail("a host rule was broken: " + host.effects().Of<hostsim::Breach>().front().text);
  if (host.allocator().LiveCount() != run.baseline_blocks) kestrove_fuzz::Fail("host blocks left behind");
  if (host.LivePluginObjects().Total() != run.baseline_objects)
    kestrove_fuzz::Fail("host objects left behind");
  host.effects().Clear();
  return 0;
}

// Feeds each input as a dylib to the stand-in host's Mach-O loader. The
// input's first byte chooses the mode, the rest is the file:
// - even: the file is mapped as it is, unsigned allowed, so that the
//   structure checks behind the signature's are reached; it must map and be
//   fixed up, or be refused with a reason and leave nothing mapped;
// - odd: the file's pages are hashed into its signature again, as an
//   attacker with the build's tools would, and the loader, asking for the
//   cdhash the build recorded, must refuse it unless its signed bytes are
//   those of the built Kestrove.dylib.
// The image's code is never run. A crash, a sanitizer report, a hang or a
// finding of these checks is a finding. scripts/fuzz.sh names the built
// library and its recorded cdhash in KESTROVE_FUZZ_DYLIB and KESTROVE_FUZZ_CDHASH.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "hostsim/macho/macho_file.h"
#include "hostsim/macho/macho_image.h"
#include "hostsim/macho/macho_signature.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "\n*** Mach-O loader: %s\n", what);
  std::abort();
}

std::vector<uint8_t> built_library;
std::string recorded_hash;

std::string ReadNamedFile(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') {
    std::fprintf(stderr, "%s names no file (scripts/fuzz.sh sets it)\n", variable);
    std::exit(2);
  }
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void CheckMapped(hostsim::macho::Image& image) {
  if (image.entry() == nullptr || image.report().empty()) Fail("a mapped image has no entry or no report");
  image.Unload();
  if (image.IsMapped()) Fail("an unloaded image is still mapped");
}

void CheckRefused(const hostsim::macho::Image& image, const std::string& error) {
  if (error.empty()) Fail("a refusal without a reason");
  if (image.IsMapped()) Fail("a refused image is left mapped");
}

void MapAsItIs(std::span<const uint8_t> bytes) {
  hostsim::macho::Image image;
  std::string error;
  hostsim::macho::SignaturePolicy policy;
  policy.allow_unsigned = true;
  if (image.Map(bytes, "_c4d_main", policy, &error)) {
    CheckMapped(image);
  } else {
    CheckRefused(image, error);
  }
}

void MapSignedAgain(std::span<const uint8_t> input) {
  std::vector<uint8_t> bytes(input.begin(), input.end());
  hostsim::macho::File file;
  std::string error;
  // A file the loader cannot read has no pages to sign: it goes as it is.
  if (hostsim::macho::ReadFile(bytes, "_c4d_main", &file, &error) && file.signature)
    hostsim::macho::SignPagesAgain(bytes, *file.signature);
  hostsim::macho::Image image;
  error.clear();
  const hostsim::macho::SignaturePolicy policy{false, recorded_hash};
  if (image.Map(bytes, "_c4d_main", policy, &error)) {
    // The cdhash holds the page hashes: what it lets in is the built code.
    const size_t limit = file.signature ? file.signature->offset : bytes.size();
    if (limit > built_library.size() || std::memcmp(bytes.data(), built_library.data(), limit) != 0)
      Fail("a changed file signed again maps with the recorded cdhash");
    CheckMapped(image);
  } else {
    CheckRefused(image, error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string library = ReadNamedFile("KESTROVE_FUZZ_DYLIB");
  built_library.assign(library.begin(), library.end());
  const std::string hash = ReadNamedFile("KESTROVE_FUZZ_CDHASH");
  recorded_hash = hash.substr(0, hash.find_first_of(" \n"));
  if (built_library.empty() || recorded_hash.size() != 64) {
    std::fprintf(stderr, "KESTROVE_FUZZ_DYLIB or KESTROVE_FUZZ_CDHASH holds no library or cdhash\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    MapAsItIs(bytes);
  } else {
    MapSignedAgain(bytes);
  }
  return 0;
}

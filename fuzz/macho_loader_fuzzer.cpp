// Feeds each input as a dylib to the stand-in host's Mach-O loader: it must
// map and fix it up, or refuse it with a reason and leave nothing mapped.
// The image's code is never run: the input is the file, not a program. A
// crash, a sanitizer report, a hang or a refusal without a reason is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "hostsim/macho/macho_image.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "\n*** Mach-O loader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hostsim::macho::Image image;
  std::string error;
  // Unsigned inputs map too, so that the structure checks behind the signature's are reached.
  hostsim::macho::SignaturePolicy policy;
  policy.allow_unsigned = true;
  if (image.Map(std::span(data, size), "_c4d_main", policy, &error)) {
    if (image.entry() == nullptr || image.report().empty()) Fail("a mapped image has no entry or no report");
    image.Unload();
    if (image.IsMapped()) Fail("an unloaded image is still mapped");
  } else {
    if (error.empty()) Fail("a refusal without a reason");
    if (image.IsMapped()) Fail("a refused image is left mapped");
  }
  return 0;
}

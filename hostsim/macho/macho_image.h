// A Mach-O dylib mapped by the stand-in host itself, so that its x86-64 code
// runs on this system: macOS and Linux share the calling convention and the
// C++ ABI, so once mapped, rebased and bound the code runs as it is.
#ifndef KESTROVE_HOSTSIM_MACHO_IMAGE_H
#define KESTROVE_HOSTSIM_MACHO_IMAGE_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hostsim::macho {

// A segment's pages as mapped, and the protection (PROT_* bits) they were given.
struct MappedPages {
  uint8_t* start = nullptr;
  size_t length = 0;
  int protection = 0;
};

// What the loader asks of a file's code signature before it maps anything.
struct SignaturePolicy {
  // An unsigned file maps too: for the loader's own tests and fuzzer.
  bool allow_unsigned = false;
  // The cdhash (64 hex digits) the signature must have; empty: any.
  std::string code_directory_hash;
};

// A mapped segment's pages, by the name the file gives it.
struct SegmentPages {
  std::string name;
  uintptr_t start = 0;
  size_t length = 0;
};

class Image {
 public:
  Image() = default;
  ~Image() { Unload(); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Checks the file's structure and then its code signature against policy;
  // maps each segment at its address plus one slide with its own
  // protections (never writable and executable at once, __LINKEDIT
  // read-only), applies the rebases and binds every import, lazy ones too.
  // Runs none of its code. False with error set, and nothing left mapped,
  // when the file is refused.
  bool Map(std::span<const uint8_t> bytes, const std::string& entry_symbol, const SignaturePolicy& policy,
           std::string* error);
  // Runs the initializers in the order the file lists them.
  void RunInitializers();
  // Runs the exit functions the image registered, latest first, then unmaps.
  void Unload();

  bool IsMapped() const { return base_ != nullptr; }
  void* entry() const { return entry_; }
  // What the loader did, a line a step: the segments mapped, the imports
  // bound, the initializers run.
  const std::vector<std::string>& report() const { return report_; }
  // The pages of the segments the file maps writable.
  const std::vector<MappedPages>& writable_pages() const { return writable_pages_; }
  // Every segment mapped, for naming an address in a crash report.
  const std::vector<SegmentPages>& segments() const { return segments_; }

 private:
  void* base_ = nullptr;
  size_t length_ = 0;
  const void* header_ = nullptr;
  void* entry_ = nullptr;
  std::vector<void (*)()> initializers_;
  std::vector<std::string> report_;
  std::vector<MappedPages> writable_pages_;
  std::vector<SegmentPages> segments_;
};

}  // namespace hostsim::macho

#endif

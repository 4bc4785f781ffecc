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

class Image {
 public:
  Image() = default;
  ~Image() { Unload(); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Maps each segment at its address plus one slide with its own
  // protections (never writable and executable at once), applies the
  // rebases and binds every import, lazy ones too. Runs none of its code.
  // False with error set, and nothing left mapped, when the file is refused.
  bool Map(std::span<const uint8_t> bytes, const std::string& entry_symbol, std::string* error);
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

 private:
  void* base_ = nullptr;
  size_t length_ = 0;
  const void* header_ = nullptr;
  void* entry_ = nullptr;
  std::vector<void (*)()> initializers_;
  std::vector<std::string> report_;
  std::vector<MappedPages> writable_pages_;
};

}  // namespace hostsim::macho

#endif

// A 64-bit x86-64 Mach-O dylib as the stand-in host's own loader reads it:
// what must be mapped, fixed up and run, checked against the file's bounds.
// Anything the loader does not handle is refused with a message naming it.
#ifndef KESTROVE_HOSTSIM_MACHO_FILE_H
#define KESTROVE_HOSTSIM_MACHO_FILE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hostsim::macho {

// Protection bits of a segment, as the file gives them.
enum : uint32_t { kProtectRead = 1, kProtectWrite = 2, kProtectExecute = 4 };

struct Segment {
  std::string name;
  uint64_t address = 0;  // unslid
  uint64_t memory_size = 0;
  uint64_t file_offset = 0;
  uint64_t file_size = 0;
  uint32_t protection = 0;  // the initial protection
};

// A pointer-sized slot of a segment, at an offset into it.
struct Slot {
  uint32_t segment = 0;
  uint64_t offset = 0;
};

struct Bind {
  Slot slot;
  std::string symbol;
  std::string library;  // the path of the dylib it is taken from
  int64_t addend = 0;
  bool lazy = false;
};

// Bytes of a segment, from an offset into it.
struct Extent {
  uint32_t segment = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// A section of symbol pointers, which the binds fill.
struct PointerSection {
  Extent extent;
  bool lazy = false;
};

// Where the file's code signature (LC_CODE_SIGNATURE) lies in the file.
struct SignatureRange {
  uint32_t offset = 0;
  uint32_t size = 0;
};

struct File {
  std::vector<Segment> segments;
  // __TEXT,__text: the code an initializer may start.
  Extent code;
  std::vector<PointerSection> pointer_sections;
  // Absent when the file is unsigned.
  std::optional<SignatureRange> signature;
  // The address the export trie's offsets count from: the segment that maps
  // the file's header.
  uint64_t header_address = 0;
  std::vector<Slot> rebases;
  std::vector<Bind> binds;
  // Slots of the initializer pointers, in the order they run.
  std::vector<Slot> initializers;
  // Offset of the exported entry from header_address.
  uint64_t entry_offset = 0;
};

// The largest image the loader maps, and the most fixups of each kind: a
// plug-in is far smaller, and a damaged count stops here instead of in the
// memory of the host.
inline constexpr uint64_t kLargestImage = uint64_t{64} << 20;
inline constexpr size_t kMostFixups = size_t{1} << 20;

// Reads bytes as a dylib exporting `entry_symbol` (with its leading
// underscore). False with error set (and file unspecified) when the bytes are
// not one, or ask for something the loader does not handle.
bool ReadFile(std::span<const uint8_t> bytes, const std::string& entry_symbol, File* file,
              std::string* error);

// True when bytes start with a magic of the Mach-O family (64-bit or 32-bit,
// in either byte order, or universal): the stand-in host reads those itself, so that a
// file it cannot take is refused with its reason, not with the system loader's.
bool IsMachO(std::span<const uint8_t> bytes);

}  // namespace hostsim::macho

#endif

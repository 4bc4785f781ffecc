#include "hostsim/macho/macho_file.h"

#include <algorithm>
#include <cstring>

#include "hostsim/macho/macho_streams.h"

namespace hostsim::macho {

namespace {

constexpr uint32_t kMagic64 = 0xFEEDFACF;
constexpr uint32_t kMagic32 = 0xFEEDFACE;
constexpr uint32_t kSwappedMagic64 = 0xCFFAEDFE;
constexpr uint32_t kSwappedMagic32 = 0xCEFAEDFE;
constexpr uint32_t kFatMagic = 0xBEBAFECA;  // 0xCAFEBABE, big-endian on disk
constexpr uint32_t kFat64Magic = 0xBFBAFECA;
constexpr uint32_t kCpuX86_64 = 0x01000007;
constexpr uint32_t kFileTypeDylib = 6;
constexpr uint32_t kHeaderHasThreadLocals = 0x800000;
// These three are the on-disk sizes of the 64-bit Mach-O header, the segment command without its
// sections, and one section record. The field offsets used with U32 and U64 below count from the
// start of those structures.
constexpr size_t kHeaderSize = 32;
constexpr size_t kSegmentCommandSize = 72;
constexpr size_t kSectionSize = 80;
constexpr uint64_t kPageSize = 4096;

// The top bit, 0x80000000, marks a command that the dynamic linker must understand to load the
// file. It is part of the value compared, which is why kDyldInfo and kDyldInfoOnly are separate
// entries.
enum : uint32_t {
  kSegment32 = 0x1,
  kSymbolTable = 0x2,
  kUnixThread = 0x5,
  kDynamicSymbolTable = 0xB,
  kLoadDylib = 0xC,
  kIdDylib = 0xD,
  kSegment64 = 0x19,
  kRoutines64 = 0x1A,
  kUuid = 0x1B,
  kCodeSignature = 0x1D,
  kSegmentSplitInfo = 0x1E,
  kLazyLoadDylib = 0x20,
  kDyldInfo = 0x22,
  kVersionMinMacOS = 0x24,
  kFunctionStarts = 0x26,
  kDataInCode = 0x29,
  kSourceVersion = 0x2A,
  kDylibCodeSignDrs = 0x2B,
  kEncryptionInfo64 = 0x2C,
  kLinkerOption = 0x2D,
  kLinkerOptimizationHint = 0x2E,
  kNote = 0x31,
  kBuildVersion = 0x32,
  kLoadWeakDylib = 0x80000018,
  kRpath = 0x8000001C,
  kReexportDylib = 0x8000001F,
  kDyldInfoOnly = 0x80000022,
  kLoadUpwardDylib = 0x80000023,
  kMain = 0x80000028,
  kDyldExportsTrie = 0x80000033,
  kDyldChainedFixups = 0x80000034,
};

enum : uint32_t {
  kSectionNonLazyPointers = 0x6,
  kSectionLazyPointers = 0x7,
  kSectionInitializers = 0x9,
  kSectionTerminators = 0xA,
  kSectionInterposing = 0xD,
  kSectionFirstThreadLocal = 0x11,
  kSectionLastThreadLocal = 0x15,
};

// Copies instead of casting, as the position may be unaligned. There is no bounds check: the
// caller must have shown that four bytes lie at that position.
uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

uint64_t U64(std::span<const uint8_t> bytes, size_t at) {
  uint64_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Mach-O names fill a 16-byte field and have no terminating zero when they use all 16, so the
// length has to be capped.
std::string FixedName(std::span<const uint8_t> bytes, size_t at) {
  const char* text = reinterpret_cast<const char*>(bytes.data() + at);
  return std::string(text, strnlen(text, 16));
}

// Load commands that change nothing of what is mapped, fixed up or run.
bool IsIgnored(uint32_t command) {
  switch (command) {
    case kSymbolTable:
    case kDynamicSymbolTable:
    case kIdDylib:
    case kUuid:
    case kSegmentSplitInfo:
    case kVersionMinMacOS:
    case kFunctionStarts:
    case kDataInCode:
    case kSourceVersion:
    case kDylibCodeSignDrs:
    case kLinkerOption:
    case kLinkerOptimizationHint:
    case kNote:
    case kBuildVersion:
    case kRpath:
      return true;
    default:
      return false;
  }
}

// What a load command that the loader refuses asks for.
std::string Unhandled(uint32_t command) {
  switch (command) {
    case kDyldChainedFixups:
      return "chained fixups (LC_DYLD_CHAINED_FIXUPS)";
    case kDyldExportsTrie:
      return "an export trie of its own (LC_DYLD_EXPORTS_TRIE)";
    case kRoutines64:
      return "an init routine (LC_ROUTINES_64)";
    case kEncryptionInfo64:
      return "encrypted code (LC_ENCRYPTION_INFO_64)";
    case kSegment32:
      return "a 32-bit segment (LC_SEGMENT)";
    case kMain:
    case kUnixThread:
      return "a program's entry (LC_MAIN or LC_UNIXTHREAD)";
    case kLoadWeakDylib:
    case kReexportDylib:
    case kLazyLoadDylib:
    case kLoadUpwardDylib:
      return "a library load other than a plain one (load command " + Hex(command) + ")";
    // A command number unknown to this code also ends in a refusal, so a newer kind of file fails
    // with a message instead of loading half understood.
    default:
      return "load command " + Hex(command);
  }
}

bool Overlap(const Segment& first, const Segment& second) {
  return first.memory_size > 0 && second.memory_size > 0 &&
         first.address < second.address + second.memory_size &&
         second.address < first.address + first.memory_size;
}

// A range of the file that a load command names.
struct Range {
  uint32_t offset = 0;
  uint32_t size = 0;
};

bool RangeInFile(const char* what, Range range, size_t file_size, std::string* error) {
  // The sum is made in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
  // pass. An empty range at the very end of the file is accepted.
  if (static_cast<uint64_t>(range.offset) + range.size > file_size) {
    return Refuse(error, std::string("the ") + what + " (" + Hex(range.offset) + ", " + Hex(range.size) +
                             " bytes) lies beyond the file (" + Hex(file_size) + " bytes)");
  }
  return true;
}

struct DyldInfo {
  Range rebases, binds, weak_binds, lazy_binds, exports;
};

class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, File* file, std::string* error)
      : bytes_(bytes), file_(file), error_(error) {}

  bool Read(const std::string& entry_symbol) {
    // The && chain fixes the order and stops at the first stage that fails, leaving in the File
    // what earlier stages had stored.
    return Header() && Commands() && Layout() && Fixups() && Entry(entry_symbol);
  }

 private:
  bool Header() {
    if (bytes_.size() < 4) return Refuse(error_, "the file is shorter than a Mach-O header");
    const uint32_t magic = U32(bytes_, 0);
    if (magic == kFatMagic || magic == kFat64Magic) {
      return Refuse(error_, "a universal (fat) file: give the loader its x86-64 dylib alone");
    }
    if (magic == kMagic32)
      return Refuse(error_, "a 32-bit Mach-O file; the loader takes 64-bit x86-64 dylibs only");
    if (magic == kSwappedMagic64)
      return Refuse(error_, "a big-endian Mach-O file; the loader takes x86-64 dylibs only");
    if (magic == kSwappedMagic32)
      return Refuse(error_, "a 32-bit big-endian Mach-O file; the loader takes 64-bit x86-64 dylibs only");
    if (magic != kMagic64) {
      const bool elf = std::memcmp(bytes_.data(),
                                   "\x7f"
                                   "ELF",
                                   4) == 0;
      return Refuse(error_, elf ? "an ELF file, not a Mach-O dylib" : "not a 64-bit Mach-O file");
    }
    if (bytes_.size() < kHeaderSize) return Refuse(error_, "the file is shorter than a Mach-O header");
    if (const uint32_t cpu = U32(bytes_, 4); cpu != kCpuX86_64) {
      return Refuse(error_, "built for CPU type " + Hex(cpu) + ", not x86-64");
    }
    if (const uint32_t type = U32(bytes_, 12); type != kFileTypeDylib) {
      return Refuse(error_, "file type " + std::to_string(type) + ", not a dylib (6)");
    }
    if ((U32(bytes_, 24) & kHeaderHasThreadLocals) != 0) {
      return Refuse(error_, "the file has thread-local variables, which the loader does not handle");
    }
    command_count_ = U32(bytes_, 16);
    commands_size_ = U32(bytes_, 20);
    if (commands_size_ > bytes_.size() - kHeaderSize) {
      return Refuse(error_,
                    "the load commands (" + Hex(commands_size_) + " bytes) run past the end of the file");
    }
    return true;
  }

  bool Commands() {
    size_t at = kHeaderSize;
    const size_t end = kHeaderSize + commands_size_;
    for (uint32_t i = 0; i < command_count_; ++i) {
      // A command starts with its number and its size, four bytes each. The position never passes
      // end, because each size is held to what is left, so the subtraction cannot wrap.
      if (end - at < 8)
        return Refuse(error_, "load command " + std::to_string(i) + " runs past the load commands");
      const uint32_t command = U32(bytes_, at);
      const uint32_t size = U32(bytes_, at + 4);
      if (size < 8 || size % 8 != 0 || size > end - at) {
        return Refuse(error_, "load command " + std::to_string(i) + " (" + Hex(command) + ") has a size of " +
                                  std::to_string(size) + " bytes, which does not fit the load commands");
      }
      if (!Command(command, bytes_.subspan(at, size))) return false;
      at += size;
    }
    if (file_->segments.empty()) return Refuse(error_, "the file has no segment");
    // Without this command there would be no fixup streams to decode and no export trie to search
    // for the entry.
    if (!has_dyld_info_)
      return Refuse(error_, "the file has no LC_DYLD_INFO_ONLY (its fixups are not handled)");
    return true;
  }

  bool Command(uint32_t command, std::span<const uint8_t> body) {
    if (command == kSegment64) return SegmentCommand(body);
    if (command == kDyldInfo || command == kDyldInfoOnly) return DyldInfoCommand(body);
    if (command == kLoadDylib) return LoadDylibCommand(body);
    if (command == kCodeSignature) return CodeSignatureCommand(body);
    if (IsIgnored(command)) return true;
    return Refuse(error_, "the file asks for " + Unhandled(command) + ", which the loader does not handle");
  }

  bool SegmentCommand(std::span<const uint8_t> body) {
    if (body.size() < kSegmentCommandSize) return Refuse(error_, "a segment command is too short");
    Segment segment;
    segment.name = FixedName(body, 8);
    segment.address = U64(body, 24);
    segment.memory_size = U64(body, 32);
    segment.file_offset = U64(body, 40);
    segment.file_size = U64(body, 48);
    segment.protection = U32(body, 60);
    const uint32_t sections = U32(body, 64);
    const std::string& name = segment.name;
    if (body.size() != kSegmentCommandSize + uint64_t{sections} * kSectionSize) {
      return Refuse(error_, "the segment command of " + name + " does not fit its " +
                                std::to_string(sections) + " sections");
    }
    if (segment.file_size > segment.memory_size) {
      return Refuse(error_, "segment " + name + " holds more of the file than it maps");
    }
    if (segment.file_offset > bytes_.size() || segment.file_size > bytes_.size() - segment.file_offset) {
      return Refuse(error_, "segment " + name + " (file " + Hex(segment.file_offset) + ", " +
                                Hex(segment.file_size) + " bytes) lies beyond the file (" +
                                Hex(bytes_.size()) + " bytes)");
    }
    if (segment.address % kPageSize != 0 || segment.memory_size > kLargestImage ||
        segment.address > UINT64_MAX - kLargestImage) {
      return Refuse(error_, "segment " + name + " at " + Hex(segment.address) + " (" +
                                Hex(segment.memory_size) +
                                " bytes) is not a page-aligned range the loader can map");
    }
    if ((segment.protection & kProtectWrite) != 0 && (segment.protection & kProtectExecute) != 0) {
      return Refuse(error_, "segment " + name + " is writable and executable at once");
    }
    // Code is in __TEXT alone.
    if ((segment.protection & kProtectExecute) != 0 && name != "__TEXT") {
      return Refuse(error_, "segment " + name + " is executable, and only __TEXT may be");
    }
    const uint32_t index = static_cast<uint32_t>(file_->segments.size());
    for (uint32_t s = 0; s < sections; ++s) {
      if (!SectionOf(segment, index, body.subspan(kSegmentCommandSize + s * kSectionSize, kSectionSize)))
        return false;
    }
    file_->segments.push_back(std::move(segment));
    return true;
  }

  bool SectionOf(const Segment& segment, uint32_t index, std::span<const uint8_t> section) {
    const std::string name = segment.name + "," + FixedName(section, 0);
    const uint64_t address = U64(section, 32);
    const uint64_t size = U64(section, 40);
    const uint32_t type = U32(section, 64) & 0xFF;
    if (address < segment.address || address - segment.address > segment.memory_size ||
        size > segment.memory_size - (address - segment.address)) {
      return Refuse(error_, "section " + name + " lies outside its segment");
    }
    if (type >= kSectionFirstThreadLocal && type <= kSectionLastThreadLocal) {
      return Refuse(error_,
                    "section " + name + " holds thread-local variables, which the loader does not handle");
    }
    if (type == kSectionTerminators) {
      return Refuse(error_,
                    "section " + name + " holds terminator functions, which the loader does not handle");
    }
    if (type == kSectionInterposing) {
      return Refuse(error_, "section " + name + " interposes functions, which the loader does not handle");
    }
    const Extent extent{index, address - segment.address, size};
    if (name == "__TEXT,__text") file_->code = extent;
    if (type == kSectionNonLazyPointers || type == kSectionLazyPointers) {
      file_->pointer_sections.push_back({extent, type == kSectionLazyPointers});
    }
    if (type == kSectionInitializers) {
      if (size % 8 != 0) return Refuse(error_, "section " + name + " is not a whole number of pointers");
      for (uint64_t offset = 0; offset < size; offset += 8) {
        file_->initializers.push_back(Slot{index, address - segment.address + offset});
      }
    }
    return true;
  }

  bool DyldInfoCommand(std::span<const uint8_t> body) {
    // Both forms of the command set the same flag, so one of each also counts as two.
    if (has_dyld_info_) return Refuse(error_, "the file has two LC_DYLD_INFO commands");
    if (body.size() != 48) return Refuse(error_, "the LC_DYLD_INFO command is not 48 bytes");
    // The order here is that of the fields on disk, and names must match it. After the 8-byte
    // command head come five offset and size pairs, 48 bytes in total: the rebases at byte 8, the
    // export trie at byte 40.
    Range* ranges[] = {&info_.rebases, &info_.binds, &info_.weak_binds, &info_.lazy_binds, &info_.exports};
    const char* names[] = {"rebase stream", "bind stream", "weak bind stream", "lazy bind stream",
                           "export trie"};
    for (size_t i = 0; i < 5; ++i) {
      *ranges[i] = Range{U32(body, 8 + 8 * i), U32(body, 12 + 8 * i)};
      if (!RangeInFile(names[i], *ranges[i], bytes_.size(), error_)) return false;
    }
    has_dyld_info_ = true;
    return true;
  }

  bool LoadDylibCommand(std::span<const uint8_t> body) {
    if (body.size() < 24) return Refuse(error_, "a library load command is too short");
    const uint32_t name_at = U32(body, 8);
    // The name's offset counts from the start of the command, whose fixed part is 24 bytes; a
    // smaller offset would point into those fields.
    if (name_at < 24 || name_at >= body.size())
      return Refuse(error_, "a library load command's name lies outside it");
    const char* name = reinterpret_cast<const char*>(body.data() + name_at);
    // Mach-O binds name a library by its place among the load commands, so the names must stay in
    // file order. The length is capped at the command's end in case no zero ends the name.
    libraries_.emplace_back(name, strnlen(name, body.size() - name_at));
    return true;
  }

  bool CodeSignatureCommand(std::span<const uint8_t> body) {
    if (file_->signature) return Refuse(error_, "the file has two LC_CODE_SIGNATURE commands");
    if (body.size() != 16) return Refuse(error_, "the LC_CODE_SIGNATURE command is not 16 bytes");
    const Range range{U32(body, 8), U32(body, 12)};
    if (!RangeInFile("code signature", range, bytes_.size(), error_)) return false;
    file_->signature = SignatureRange{range.offset, range.size};
    return true;
  }

  bool Layout() {
    const std::vector<Segment>& segments = file_->segments;
    bool header_mapped = false;
    for (size_t i = 0; i < segments.size(); ++i) {
      for (size_t j = i + 1; j < segments.size(); ++j) {
        if (Overlap(segments[i], segments[j])) {
          return Refuse(error_, "segments " + segments[i].name + " and " + segments[j].name + " overlap");
        }
      }
      // The header's address is the base that export offsets count from, so a segment must map the
      // file from byte 0 through the end of the load commands. The first that does is taken; one
      // with no file bytes cannot qualify.
      if (!header_mapped && segments[i].file_offset == 0 &&
          segments[i].file_size >= kHeaderSize + commands_size_) {
        file_->header_address = segments[i].address;
        header_mapped = true;
      }
    }
    if (!header_mapped) return Refuse(error_, "no segment maps the file's header");
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (const Segment& segment : segments) {
      if (segment.memory_size == 0) continue;
      low = std::min(low, segment.address);
      high = std::max(high, segment.address + segment.memory_size);
    }
    // At least one segment has set low and high by now: the one that maps the header has file
    // bytes, and therefore memory. The limit is on the whole span, gaps between segments included.
    if (high - low > kLargestImage) {
      return Refuse(error_, "the segments span " + Hex(high - low) + " bytes, more than the loader maps (" +
                                Hex(kLargestImage) + ")");
    }
    return true;
  }

  bool Fixups() {
    const std::vector<Segment>& segments = file_->segments;
    if (info_.weak_binds.size != 0)
      return Refuse(error_, "the file has weak binds, which the loader does not handle");
    for (const Slot& slot : file_->initializers) {
      if (slot.offset + 8 > segments[slot.segment].file_size) {
        return Refuse(error_,
                      "the initializer pointer at " + SlotName(segments, slot) + " is not in the file");
      }
    }
    return DecodeRebases(Stream(info_.rebases), segments, &file_->rebases, error_) &&
           DecodeBinds(Stream(info_.binds), false, segments, libraries_, &file_->binds, error_) &&
           DecodeBinds(Stream(info_.lazy_binds), true, segments, libraries_, &file_->binds, error_) &&
           BindsInPointerSections();
  }

  // A bind fills a symbol pointer of its own kind; one elsewhere would
  // overwrite data or code with an import's address.
  bool BindsInPointerSections() {
    for (const Bind& bind : file_->binds) {
      const bool placed = std::any_of(
          file_->pointer_sections.begin(), file_->pointer_sections.end(), [&](const PointerSection& section) {
            return section.lazy == bind.lazy && section.extent.segment == bind.slot.segment &&
                   bind.slot.offset >= section.extent.offset &&
                   bind.slot.offset - section.extent.offset < section.extent.size &&
                   section.extent.size - (bind.slot.offset - section.extent.offset) >= 8;
          });
      if (!placed) {
        return Refuse(error_, std::string(bind.lazy ? "the lazy bind" : "the bind") + " of " + bind.symbol +
                                  " at " + SlotName(file_->segments, bind.slot) + " lies in no " +
                                  (bind.lazy ? "lazy" : "non-lazy") + " symbol pointer section");
      }
    }
    return true;
  }

  bool Entry(const std::string& entry_symbol) {
    if (!FindExport(Stream(info_.exports), entry_symbol, &file_->entry_offset, error_)) return false;
    // The trie gives the offset from the mapped header, not a file position, so the header's
    // address is added before the segments are searched.
    const uint64_t address = file_->header_address + file_->entry_offset;
    for (const Segment& segment : file_->segments) {
      // The comparison is with file_size, not memory_size, so an entry in the zero-filled part of
      // an executable segment is refused.
      if ((segment.protection & kProtectExecute) != 0 && address >= segment.address &&
          address - segment.address < segment.file_size) {
        return true;
      }
    }
    return Refuse(error_, "the export " + entry_symbol + " at " + Hex(address) + " lies outside the code");
  }

  // Needs no check, because DyldInfoCommand has already tested the ranges against the file. An
  // unused stream comes out as an empty span.
  std::span<const uint8_t> Stream(Range range) const { return bytes_.subspan(range.offset, range.size); }

  std::span<const uint8_t> bytes_;
  File* file_;
  std::string* error_;
  uint32_t command_count_ = 0;
  uint32_t commands_size_ = 0;
  bool has_dyld_info_ = false;
  DyldInfo info_;
  std::vector<std::string> libraries_;
};

}  // namespace

bool IsMachO(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const uint32_t magic = U32(bytes, 0);
  return magic == kMagic64 || magic == kMagic32 || magic == kSwappedMagic64 || magic == kSwappedMagic32 ||
         magic == kFatMagic || magic == kFat64Magic;
}

// Clears the File first, so nothing from an earlier read remains. After a false answer it may be
// partly filled and must not be used.
bool ReadFile(std::span<const uint8_t> bytes, const std::string& entry_symbol, File* file,
              std::string* error) {
  *file = File{};
  return Reader(bytes, file, error).Read(entry_symbol);
}

}  // namespace hostsim::macho

#include "hostsim/macho/macho_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "hostsim/macho/macho_file.h"
#include "hostsim/macho/macho_imports.h"
#include "hostsim/macho/macho_signature.h"
#include "hostsim/macho/macho_streams.h"

namespace hostsim::macho {

namespace {

constexpr uint64_t kPageSize = 4096;

// Rounds up because mprotect works on whole pages: 0 stays 0, 4096 stays 4096 and 4097 becomes
// 8192.
uint64_t PageUp(uint64_t value) {
  return (value + kPageSize - 1) / kPageSize * kPageSize;
}

int SystemProtection(uint32_t protection) {
  return ((protection & kProtectRead) != 0 ? PROT_READ : 0) |
         ((protection & kProtectWrite) != 0 ? PROT_WRITE : 0) |
         ((protection & kProtectExecute) != 0 ? PROT_EXEC : 0);
}

std::string ProtectionText(uint32_t protection) {
  return std::string((protection & kProtectRead) != 0 ? "r" : "-") +
         ((protection & kProtectWrite) != 0 ? "w" : "-") + ((protection & kProtectExecute) != 0 ? "x" : "-");
}

// The protection a segment gets: __LINKEDIT is only read, whatever the file says.
uint32_t MappedProtection(const Segment& segment) {
  return segment.name == "__LINKEDIT" ? kProtectRead : segment.protection;
}

// The signature first: no code runs, and no import is looked up, for a file
// that is not the one signed.
bool CheckSignature(std::span<const uint8_t> bytes, const File& file, const SignaturePolicy& policy,
                    std::string* error) {
  if (!file.signature) {
    return policy.allow_unsigned ||
           Refuse(error,
                  "the file is not signed (it has no LC_CODE_SIGNATURE), and the host loads only a "
                  "signed library");
  }
  if (uint64_t{file.signature->offset} + file.signature->size != bytes.size()) {
    return Refuse(error, "the file goes on past its code signature (" + Hex(bytes.size()) +
                             " bytes, the signature ends at " +
                             Hex(uint64_t{file.signature->offset} + file.signature->size) + ")");
  }
  std::string code_directory_hash;
  if (!CheckCodeSignature(bytes, *file.signature, &code_directory_hash, error)) return false;
  if (!policy.code_directory_hash.empty() && code_directory_hash != policy.code_directory_hash) {
    return Refuse(error, "its code signature's cdhash " + code_directory_hash + " is not the one recorded (" +
                             policy.code_directory_hash + ")");
  }
  return true;
}

}  // namespace

bool Image::Map(std::span<const uint8_t> bytes, const std::string& entry_symbol,
                const SignaturePolicy& policy, std::string* error) {
  Unload();
  File file;
  if (!ReadFile(bytes, entry_symbol, &file, error)) return false;
  if (!CheckSignature(bytes, file, policy, error)) return false;

  std::vector<void*> imports;
  imports.reserve(file.binds.size());
  for (const Bind& bind : file.binds) {
    void* address = FindImport(bind.library, bind.symbol);
    if (address == nullptr) {
      return Refuse(error, "the file imports " + bind.symbol + " from " + bind.library +
                               ", which the host does not provide");
    }
    imports.push_back(address);
  }

  uint64_t low = UINT64_MAX;
  uint64_t high = 0;
  for (const Segment& segment : file.segments) {
    if (segment.memory_size == 0) continue;
    low = std::min(low, segment.address);
    high = std::max(high, segment.address + segment.memory_size);
  }
  if (low == UINT64_MAX) return Refuse(error, "the file's segments map nothing");
  const size_t length = PageUp(high - low);
  // Reserved inaccessible; each segment opens only its own pages.
  void* base = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED)
    return Refuse(error, "the host could not reserve " + Hex(length) + " bytes for the image");
  base_ = base;
  length_ = length;
  auto* const image = static_cast<uint8_t*>(base);
  const uint64_t slide = reinterpret_cast<uint64_t>(image) - low;
  const auto at = [&](const Slot& slot) {
    return image + (file.segments[slot.segment].address - low) + slot.offset;
  };

  for (const Segment& segment : file.segments) {
    if (segment.memory_size == 0) continue;
    uint8_t* start = image + (segment.address - low);
    if (mprotect(start, PageUp(segment.memory_size), PROT_READ | PROT_WRITE) != 0) {
      Unload();
      return Refuse(error, "the host could not open the pages of segment " + segment.name);
    }
    std::memcpy(start, bytes.data() + segment.file_offset, segment.file_size);
  }
  for (const Slot& slot : file.rebases) {
    uint64_t pointer;
    std::memcpy(&pointer, at(slot), sizeof pointer);
    pointer += slide;
    std::memcpy(at(slot), &pointer, sizeof pointer);
  }
  for (size_t i = 0; i < file.binds.size(); ++i) {
    const uint64_t pointer =
        reinterpret_cast<uint64_t>(imports[i]) + static_cast<uint64_t>(file.binds[i].addend);
    std::memcpy(at(file.binds[i].slot), &pointer, sizeof pointer);
  }

  // An initializer starts code of __TEXT,__text, as the linker puts it there.
  const uint8_t* const code_begin = at(Slot{file.code.segment, file.code.offset});
  const auto in_code = [&](uint64_t address) {
    const auto* const start = reinterpret_cast<const uint8_t*>(address);
    return file.code.size > 0 && start >= code_begin &&
           start - code_begin < static_cast<ptrdiff_t>(file.code.size);
  };
  for (const Slot& slot : file.initializers) {
    uint64_t pointer;
    std::memcpy(&pointer, at(slot), sizeof pointer);
    if (!in_code(pointer)) {
      Unload();
      return Refuse(error,
                    "the initializer at " + SlotName(file.segments, slot) + " points outside __TEXT,__text");
    }
    initializers_.push_back(reinterpret_cast<void (*)()>(pointer));
  }

  for (const Segment& segment : file.segments) {
    if (segment.memory_size == 0) continue;
    const uint32_t protection = MappedProtection(segment);
    if (mprotect(image + (segment.address - low), PageUp(segment.memory_size),
                 SystemProtection(protection)) != 0) {
      Unload();
      return Refuse(error, "the host could not protect segment " + segment.name);
    }
    report_.push_back("mapped " + segment.name + " (" + ProtectionText(protection) + ", " +
                      std::to_string(segment.memory_size) + " bytes)");
    segments_.push_back({segment.name, reinterpret_cast<uintptr_t>(image + (segment.address - low)),
                         PageUp(segment.memory_size)});
    if ((protection & kProtectWrite) != 0) {
      writable_pages_.push_back(
          {image + (segment.address - low), PageUp(segment.memory_size), SystemProtection(protection)});
    }
  }
  report_.push_back("applied " + std::to_string(file.rebases.size()) + " rebases");
  for (const Bind& bind : file.binds) {
    report_.push_back("bound " + bind.symbol + (bind.lazy ? " (lazy)" : ""));
  }
  header_ = image + (file.header_address - low);
  entry_ = image + (file.header_address - low) + file.entry_offset;
  report_.push_back("found " + entry_symbol + " at " + Hex(file.header_address + file.entry_offset));
  return true;
}

void Image::RunInitializers() {
  for (void (*initializer)() : initializers_) initializer();
  report_.push_back("initializers run: " + std::to_string(initializers_.size()));
  initializers_.clear();
}

void Image::Unload() {
  if (base_ == nullptr) return;
  if (header_ != nullptr) RunExitFunctions(header_);
  munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
  header_ = nullptr;
  entry_ = nullptr;
  initializers_.clear();
  report_.clear();
  writable_pages_.clear();
  segments_.clear();
}

}  // namespace hostsim::macho

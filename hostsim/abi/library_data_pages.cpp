/*
 * Turns a library handle into the page ranges that a guard can lock, each with the protection to
 * restore later. On ELF systems the handle leads to the loader's link map, and a walk over the
 * loaded objects finds the matching program headers. On Windows the handle is the module's base
 * address, and the section headers are read from there. Ranges are widened to whole pages, since
 * protection applies to nothing smaller.
 */
#include "hostsim/abi/library_data_pages.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#endif

namespace hostsim {

namespace {

#if defined(_WIN32)

uintptr_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

#else

uintptr_t PageSize() {
  return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

struct Search {
  const link_map* library;
  std::vector<DataPages> pages;
};

// The loader's record of the library, found by its load address and name.
int CollectWritableSegments(dl_phdr_info* info, size_t, void* data) {
  Search& search = *static_cast<Search*>(data);
  // Load address and name must both match; 0 lets dl_iterate_phdr go on to the next object.
  if (info->dlpi_addr != search.library->l_addr || info->dlpi_name == nullptr ||
      std::strcmp(info->dlpi_name, search.library->l_name) != 0) {
    return 0;
  }
  const uintptr_t page = PageSize();
  // With pages of 0x1000, down turns 0x4110 into 0x4000 and up turns it into 0x5000; an address on
  // a page boundary stays as it is in both.
  const auto down = [&](uintptr_t address) { return address / page * page; };
  const auto up = [&](uintptr_t address) { return (address + page - 1) / page * page; };
  // The loader makes the pages wholly inside RELRO read-only.
  uintptr_t relro_begin = 0;
  uintptr_t relro_end = 0;
  for (int index = 0; index < info->dlpi_phnum; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    if (header.p_type != PT_GNU_RELRO) continue;
    relro_begin = down(info->dlpi_addr + header.p_vaddr);
    // The end is rounded down, unlike a segment's: a last page that RELRO covers only in part
    // stays writable, and so still has to be guarded.
    relro_end = down(info->dlpi_addr + header.p_vaddr + header.p_memsz);
  }
  for (int index = 0; index < info->dlpi_phnum; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W) == 0 || header.p_memsz == 0) continue;
    const uintptr_t begin = down(info->dlpi_addr + header.p_vaddr);
    const uintptr_t end = up(info->dlpi_addr + header.p_vaddr + header.p_memsz);
    const uint32_t protection = PROT_READ | PROT_WRITE | ((header.p_flags & PF_X) != 0 ? PROT_EXEC : 0);
    // Cuts RELRO out of the segment, leaving a piece before it, after it, both or neither. A
    // segment from 0x3000 to 0x5000 with RELRO from 0x3000 to 0x4000 leaves only 0x4000 to 0x5000.
    // Without RELRO both bounds are 0, so the first piece is empty and the second is the whole
    // segment.
    const uintptr_t before_relro = std::min(end, relro_begin);
    const uintptr_t after_relro = std::max(begin, relro_end);
    if (begin < before_relro) search.pages.push_back({begin, before_relro, protection});
    if (after_relro < end) search.pages.push_back({after_relro, end, protection});
  }
  // A value other than 0 ends the walk, as the library is found.
  return 1;
}

#endif

}  // namespace

#if defined(_WIN32)

// The module's headers as the loader mapped them.
std::vector<DataPages> WritableDataPages(void* handle) {
  std::vector<DataPages> pages;
  const auto* base = static_cast<const uint8_t*>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(headers);
  const uintptr_t page = PageSize();
  for (WORD index = 0; index < headers->FileHeader.NumberOfSections; ++index) {
    const IMAGE_SECTION_HEADER& section = sections[index];
    if ((section.Characteristics & IMAGE_SCN_MEM_WRITE) == 0) continue;
    const uintptr_t size = section.Misc.VirtualSize != 0 ? section.Misc.VirtualSize : section.SizeOfRawData;
    if (size == 0) continue;
    // Only the section's offset is rounded, as the module's base already lies on a page boundary.
    // An offset of 0x3000 and a size of 0x1234 give the range from 0x3000 to 0x5000 above the
    // base.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(base) + section.VirtualAddress / page * page;
    const uintptr_t end =
        (reinterpret_cast<uintptr_t>(base) + section.VirtualAddress + size + page - 1) / page * page;
    // The protection the loader gave, copy-on-write or not, to give back.
    MEMORY_BASIC_INFORMATION mapped = {};
    const bool queried = VirtualQuery(reinterpret_cast<const void*>(begin), &mapped, sizeof mapped) != 0;
    pages.push_back({begin, end, queried ? static_cast<uint32_t>(mapped.Protect) : PAGE_READWRITE});
  }
  return pages;
}

#else

std::vector<DataPages> WritableDataPages(void* handle) {
  const link_map* library = nullptr;
  // A handle without a link map also gives an empty list, which a caller cannot tell from a
  // library with no writable data.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || library == nullptr) return {};
  Search search{library, {}};
  dl_iterate_phdr(CollectWritableSegments, &search);
  return search.pages;
}

#endif

}  // namespace hostsim

/*
 * Opens a plug-in library, finds its entry point and passes calls to it. Open first closes what
 * was open, then picks a loader by the file's first bytes: the system's, which leaves a handle in
 * handle_, or the Mach-O one, which leaves an image in image_. Both set entry_, the mark of an
 * open library, only once nothing more can fail in them. After that the segments are noted for
 * crash reports and, if asked for, the writable data is guarded. CallEntry lifts that guard for
 * the length of a call, and Close undoes it all.
 */
#include "hostsim/abi/plugin_library.h"

#include <fstream>
#include <iterator>

#include "hostsim/abi/library_data_pages.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include "hostsim/abi/crash_report.h"
#include "hostsim/macho/macho_file.h"
#include "hostsim/macho/macho_image.h"
#include "hostsim/macho/macho_imports.h"
#endif

namespace hostsim {

namespace {

constexpr const char* kEntryName = "c4d_main";

#if defined(_WIN32)
// The wide name: a path in the user's folders need not fit the ANSI code page.
void* OpenNative(const std::filesystem::path& path) {
  return LoadLibraryW(path.c_str());
}
void* FindNative(void* handle) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), kEntryName));
}
void CloseNative(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}
std::string LoaderError() {
  // Read before anything else, because a later system call may overwrite the thread's last error.
  const DWORD code = GetLastError();
  char text[256] = {};
  // Without FORMAT_MESSAGE_IGNORE_INSERTS a message holding %1 would look for arguments, and none
  // are passed. A failure gives length 0 and so an empty message, leaving just the error number.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // System messages end in a line break, which would split the line: error 126 should read "The
  // specified module could not be found. (error 126)".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return (message.empty() ? "" : message + " ") + "(error " + std::to_string(code) + ")";
}
#else
// Bound at load (RTLD_NOW): no lazy binding writes the library's tables
// later, while its global data is read-only.
void* OpenNative(const std::filesystem::path& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* FindNative(void* handle) {
  return dlsym(handle, kEntryName);
}
void CloseNative(void* handle) {
  dlclose(handle);
}
std::string LoaderError() {
  // dlerror answers null when nothing has failed since it was last called, and a std::string must
  // not be built from null.
  const char* error = dlerror();
  return error != nullptr ? error : "unknown loader error";
}
#endif

#if !defined(_WIN32)
// The loaded segments of the ELF object at base, named by their place and
// protection ("segment 1 (r-x)") for a crash report.
std::vector<LibrarySegment> SystemLoaderSegments(void* handle) {
  // dl_iterate_phdr takes a plain function pointer, so the lambda can capture nothing; the base to
  // look for and the segments found travel through its data pointer.
  struct Search {
    uintptr_t base;
    std::vector<LibrarySegment> segments;
  } search{0, {}};
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  // l_addr is the difference between the addresses in the file and those in memory.
  // dl_iterate_phdr reports the same value as dlpi_addr, which is how the library is picked out
  // among the loaded objects.
  search.base = map->l_addr;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* const found = static_cast<Search*>(data);
        // Returning 0 goes on to the next loaded object; the 1 below ends the walk once the
        // library was handled.
        if (info->dlpi_addr != found->base || !found->segments.empty()) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_LOAD) continue;
          const std::string protection = std::string((header.p_flags & PF_R) != 0 ? "r" : "-") +
                                         ((header.p_flags & PF_W) != 0 ? "w" : "-") +
                                         ((header.p_flags & PF_X) != 0 ? "x" : "-");
          // The number counts loadable segments alone, not program headers. The start is the load
          // offset plus the segment's own address: 0x7f0000000000 and 0x1000 give 0x7f0000001000.
          found->segments.push_back(
              {"segment " + std::to_string(found->segments.size()) + " (" + protection + ")",
               info->dlpi_addr + header.p_vaddr, header.p_memsz});
        }
        return 1;
      },
      &search);
  return search.segments;
}

// The first bytes of the file, to tell a Mach-O file from the system's own kind.
bool StartsAsMachO(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  file.read(magic, sizeof magic);
  // A missing file or one shorter than four bytes is not taken for Mach-O; it goes to the system's
  // loader, whose error is then the one reported.
  return file.gcount() == sizeof magic &&
         macho::IsMachO(std::span(reinterpret_cast<const uint8_t*>(magic), sizeof magic));
}
#endif

}  // namespace

// Constructor and destructor are defined here because the header only declares macho::Image, and
// unique_ptr needs the full type to delete it.
PluginLibrary::PluginLibrary() = default;
PluginLibrary::~PluginLibrary() {
  Close();
}

#if !defined(_WIN32)
// Reads the whole file into memory, maps it and runs its initializers. The members are set only
// after mapping succeeded, so a refusal leaves the library closed.
bool PluginLibrary::OpenMachO(const std::filesystem::path& path, const HostOptions& options,
                              std::string* error) {
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  // Checked before the read, so that an oversized file is never brought into memory.
  if (size_error || size > macho::kLargestImage) {
    if (error != nullptr) {
      *error = "cannot open " + path.string() + ": " +
               (size_error ? size_error.message() : "larger than the host's Mach-O loader maps");
    }
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) {
    if (error != nullptr) *error = "cannot open " + path.string() + ": the read failed";
    return false;
  }
  auto image = std::make_unique<macho::Image>();
  std::string refusal;
  const macho::SignaturePolicy policy{options.allow_unsigned_library, options.code_directory_hash};
  // A damaged file may ask the loader for more than it can give: that too is a refusal.
  bool mapped = false;
  try {
    // Mach-O symbol tables give C names a leading underscore, so the entry is looked up as
    // _c4d_main.
    mapped = image->Map(bytes, std::string("_") + kEntryName, policy, &refusal);
  } catch (const std::exception& failure) {
    refusal = std::string("the loader failed: ") + failure.what();
  }
  if (!mapped) {
    if (error != nullptr) *error = "cannot load " + path.string() + ": " + refusal;
    return false;
  }
  // Set before the initializers, as they are the first of the library's code to run. The report is
  // taken after them so that it can cover them too.
  macho::SetTracedFlag(options.debugger_attached);
  image->RunInitializers();
  load_report_ = image->report();
  entry_ = reinterpret_cast<HostEntryPoint>(image->entry());
  image_ = std::move(image);
  path_ = path;
  return true;
}
#endif

// A failure at any step leaves the library closed, and error may be null. The library opened
// before is closed first, so it is gone even when the new one fails to open.
bool PluginLibrary::Open(const std::filesystem::path& path, const HostOptions& options, std::string* error) {
  Close();
#if defined(_WIN32)
  const bool macho = false;
#else
  const bool macho = StartsAsMachO(path);
#endif
  // Only the Mach-O path checks a signature: a cdhash asked for is never passed over.
  if (!macho && !options.code_directory_hash.empty()) {
    if (error != nullptr) {
      *error = "cannot load " + path.string() +
               ": a cdhash is asked for, and only a Mach-O library has one the host checks";
    }
    return false;
  }
#if defined(_WIN32)
  const bool opened = OpenWithSystemLoader(path, error);
#else
  const bool opened = macho ? OpenMachO(path, options, error) : OpenWithSystemLoader(path, error);
#endif
#if !defined(_WIN32)
  // Noted before the guard is armed. If arming fails, the Close below forgets the library again,
  // since entry_ is already set.
  if (opened) {
    std::vector<LibrarySegment> segments;
    if (image_) {
      for (const macho::SegmentPages& pages : image_->segments())
        segments.push_back({pages.name, pages.start, pages.length});
    } else {
      segments = SystemLoaderSegments(handle_);
    }
    NoteLibrary(path.string(), segments);
  }
#endif
  if (!opened || !options.protect_global_data) return opened;
  if (GuardGlobalData(error)) return true;
  Close();
  return false;
}

// The handle stays local until the entry is found; a library without one is closed here, as Close
// would not know of it.
bool PluginLibrary::OpenWithSystemLoader(const std::filesystem::path& path, std::string* error) {
  void* handle = OpenNative(path);
  if (handle == nullptr) {
    if (error != nullptr) *error = "cannot open " + path.string() + ": " + LoaderError();
    return false;
  }
  void* entry = FindNative(handle);
  if (entry == nullptr) {
    if (error != nullptr) *error = path.string() + " exports no " + kEntryName;
    CloseNative(handle);
    return false;
  }
  handle_ = handle;
  entry_ = reinterpret_cast<HostEntryPoint>(entry);
  path_ = path;
  load_report_ = {"opened with the system's loader"};
  return true;
}

// Each loader knows its own mapping: the image lists its pages itself, while for the system's
// loader they are found from the handle. Ranges are half open, so a start of 0x10000 and a length
// of 0x4000 end at 0x14000.
std::vector<DataPages> PluginLibrary::WritablePages() const {
#if !defined(_WIN32)
  if (image_) {
    std::vector<DataPages> pages;
    for (const macho::MappedPages& mapped : image_->writable_pages()) {
      const auto begin = reinterpret_cast<uintptr_t>(mapped.start);
      pages.push_back({begin, begin + mapped.length, static_cast<uint32_t>(mapped.protection)});
    }
    return pages;
  }
#endif
  return WritableDataPages(handle_);
}

// Expects an open library, whose path and pages it hands to the guard.
bool PluginLibrary::GuardGlobalData(std::string* error) {
  std::vector<DataPages> pages = WritablePages();
  size_t bytes = 0;
  for (const DataPages& range : pages) bytes += range.end - range.begin;
  // Counted before the pages are moved into the guard, after which the local list can no longer be
  // relied on for the report.
  const size_t ranges = pages.size();
  if (!guard_.Arm(path_.string(), std::move(pages), error)) return false;
  load_report_.push_back("global data write-protected outside calls of " + std::string(kEntryName) + ": " +
                         std::to_string(bytes) + " bytes in " + std::to_string(ranges) +
                         (ranges == 1 ? " range" : " ranges"));
  return true;
}

// Needs an open library: entry_ is called without a test for null.
int32_t PluginLibrary::CallEntry(int32_t action, void* p1, void* p2, void* p3) {
  guard_.Unlock();
  const int32_t answer = entry_(action, p1, p2, p3);
  guard_.Lock();
  return answer;
}

// May be called on a library that is not open, as Open and the destructor do. The guard goes
// first, because closing the handle or dropping the image runs the library's exit functions, which
// may write its globals. path_ is kept, so path() still names the last library opened.
void PluginLibrary::Close() {
  guard_.Disarm();
#if !defined(_WIN32)
  if (entry_ != nullptr) ForgetLibrary();
#endif
  if (handle_ != nullptr) CloseNative(handle_);
#if !defined(_WIN32)
  // Its exit functions run and its pages go.
  image_.reset();
#endif
  handle_ = nullptr;
  entry_ = nullptr;
  load_report_.clear();
}

}  // namespace hostsim

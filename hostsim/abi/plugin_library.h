// The plug-in library, opened with the OS loader, or for a Mach-O dylib by
// the host's own loader (hostsim/macho), so that the macOS library's code
// runs here too. Only c4d_main is looked up; the host never links the
// plug-in's code. Its global data is read-only outside calls of c4d_main
// unless the options say otherwise (global_data_guard.h).
#ifndef KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H
#define KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/entry_point.h"
#include "host/abi/tables.h"
#include "hostsim/abi/global_data_guard.h"
#include "hostsim/abi/host_options.h"

namespace hostsim {

namespace macho {
class Image;
}

class PluginLibrary {
 public:
  PluginLibrary();
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // False with error set when the library does not open, has no c4d_main
  // or its global data cannot be write-protected. Of the options it reads
  // debugger_attached, protect_global_data, and for a Mach-O library
  // allow_unsigned_library and code_directory_hash.
  bool Open(const std::filesystem::path& path, const HostOptions& options, std::string* error);
  // The exit functions run with its global data writable.
  void Close();
  bool IsOpen() const { return entry_ != nullptr; }
  // Calls c4d_main with the library's global data writable; it is read-only
  // again once the call returns.
  int32_t CallEntry(int32_t action, void* p1, void* p2, void* p3);
  const std::filesystem::path& path() const { return path_; }
  // The pages kept read-only between calls of c4d_main; empty when unguarded.
  const std::vector<DataPages>& protected_pages() const { return guard_.pages(); }
  // How the library was loaded: the OS loader, or each step of the host's
  // own Mach-O loader (segments mapped, imports bound, initializers run).
  const std::vector<std::string>& load_report() const { return load_report_; }

 private:
  bool OpenWithSystemLoader(const std::filesystem::path& path, std::string* error);
  // The library's writable data as its loader mapped it.
  std::vector<DataPages> WritablePages() const;
  // Write-protects the writable data, and says so in the load report.
  bool GuardGlobalData(std::string* error);

  void* handle_ = nullptr;
#if !defined(_WIN32)
  bool OpenMachO(const std::filesystem::path& path, const HostOptions& options, std::string* error);
  std::unique_ptr<macho::Image> image_;
#endif
  GlobalDataGuard guard_;
  std::vector<std::string> load_report_;
  HostEntryPoint entry_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace hostsim

#endif

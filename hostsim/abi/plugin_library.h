// The plug-in library, opened with the OS loader, or for a Mach-O dylib by
// the host's own loader (hostsim/macho), so that the macOS library's code
// runs here too. Only c4d_main is looked up; the host never links the
// plug-in's code.
#ifndef KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H
#define KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/entry_point.h"
#include "host/abi/tables.h"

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

  // False with error set when the library does not open or has no c4d_main.
  // traced: what a Mach-O dylib's query of its process record says of a debugger.
  bool Open(const std::filesystem::path& path, bool traced, std::string* error);
  void Close();
  bool IsOpen() const { return entry_ != nullptr; }
  HostEntryPoint entry() const { return entry_; }
  const std::filesystem::path& path() const { return path_; }
  // How the library was loaded: the OS loader, or each step of the host's
  // own Mach-O loader (segments mapped, imports bound, initializers run).
  const std::vector<std::string>& load_report() const { return load_report_; }

 private:
  void* handle_ = nullptr;
#if !defined(_WIN32)
  bool OpenMachO(const std::filesystem::path& path, bool traced, std::string* error);
  std::unique_ptr<macho::Image> image_;
#endif
  std::vector<std::string> load_report_;
  HostEntryPoint entry_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace hostsim

#endif

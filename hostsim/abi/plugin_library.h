// The plug-in library, opened with the OS loader. Only c4d_main is looked up;
// the host never links the plug-in's code.
#ifndef KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H
#define KESTROVE_HOSTSIM_PLUGIN_LIBRARY_H

#include <filesystem>
#include <string>

#include "host/abi/entry_point.h"
#include "host/abi/tables.h"

namespace hostsim {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { Close(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // False with error set when the library does not open or has no c4d_main.
  bool Open(const std::filesystem::path& path, std::string* error);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  HostEntryPoint entry() const { return entry_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  HostEntryPoint entry_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace hostsim

#endif

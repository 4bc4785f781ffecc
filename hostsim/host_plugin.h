// The stand-in host's facade, the plug-in's part: its library opened and
// closed, its entry point's lifecycle (load, messages, start, end), what it
// registered, and the resources a plug-in's res/ holds.
#ifndef KESTROVE_HOSTSIM_HOST_PLUGIN_H
#define KESTROVE_HOSTSIM_HOST_PLUGIN_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/entry_point.h"
#include "hostsim/abi/global_data_guard.h"
#include "hostsim/abi/host_options.h"
#include "hostsim/abi/plugin_registry.h"
#include "hostsim/resources/description_resource.h"

namespace hostsim {

struct HostState;
class TableBlock;

class HostPlugin {
 public:
  HostPlugin(const HostPlugin&) = delete;
  HostPlugin& operator=(const HostPlugin&) = delete;

  HostOptions& options();

  // Opens the library with the OS loader (a Mach-O dylib with the host's
  // own loader) and finds c4d_main. Its global data is then read-only
  // outside calls of c4d_main, unless the options say otherwise: a hook that
  // writes it stops the process with a message that names the library.
  bool OpenLibrary(const std::filesystem::path& path, std::string* error = nullptr);
  // How the open library was loaded, a line a step; empty when none is open.
  const std::vector<std::string>& LibraryLoadReport() const;
  // The pages of the library's global data that are read-only outside calls
  // of its entry point (HostOptions::protect_global_data); empty when none is open.
  const std::vector<DataPages>& ProtectedGlobalData() const;
  // Action 1 with the table block (version word from the options) and the
  // library's path as p3 (null when the options say so). A plug-in that
  // answers -3 is called no more: later loads, messages, starts and ends
  // answer -1 with a host message, and its later table calls are breaches.
  int32_t Load();
  // Action 6: p1 the message id, p2 data.
  int32_t PluginMessage(int32_t message_id, void* data = nullptr);
  int32_t Start();  // action 2
  int32_t End();    // action 3
  // Any action, arguments as given, with no lifecycle bookkeeping.
  int32_t CallEntry(int32_t action, void* p1 = nullptr, void* p2 = nullptr, void* p3 = nullptr);
  // Unloads the library. A breach while loads are not ended.
  void CloseLibrary();
  // As the real host quits: deletes every document (releasing tag instances),
  // ends every load not ended, unloads the library.
  void Shutdown();

  const RegisteredPlugin* FindPlugin(int32_t id) const;
  std::vector<const RegisteredPlugin*> Plugins() const;

  // The description resource called name in the folder resources (a
  // plug-in's res/), read as the host reads it.
  static DescriptionParseResult ReadDescription(const std::filesystem::path& resources,
                                                const std::string& name);

 protected:
  explicit HostPlugin(HostState& state);
  ~HostPlugin();

 private:
  // True, with a host message, once the plug-in has refused its load.
  bool CalledNoMore(const char* action);

  HostState& state_;
  std::unique_ptr<TableBlock> tables_;
  bool shut_down_ = false;
};

}  // namespace hostsim

#endif

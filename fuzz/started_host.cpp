#include "fuzz/started_host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrove_fuzz {

std::unique_ptr<hostsim::Host> StartedHost(const char* plugin_path) {
  // The plug-in is built with coverage: its counters are in its own global
  // data, and every hook writes them.
  hostsim::HostOptions options;
  options.protect_global_data = false;
  auto host = std::make_unique<hostsim::Host>(options);
  std::string error;
  if (!host->OpenLibrary(plugin_path, &error)) {
    std::fprintf(stderr, "cannot open %s: %s\n", plugin_path, error.c_str());
    std::abort();
  }
  if (host->Load() != HOST_ANSWER_TRUE ||
      host->PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE) != HOST_ANSWER_TRUE ||
      host->Start() != HOST_ANSWER_TRUE) {
    std::fprintf(stderr, "the plug-in did not start\n");
    std::abort();
  }
  host->effects().Clear();
  return host;
}

}  // namespace kestrove_fuzz

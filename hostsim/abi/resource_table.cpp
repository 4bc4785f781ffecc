// The host's resource table: a plug-in's resource folder.
#include "hostsim/abi/host_tables.h"

#include <filesystem>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Gives the plug-in a resource that s.resources owns. Null means a bad file name, a failing fault
// point or a path that is not a folder; only the last leaves a message here.
HostResource* ResourceLoad(const HostFilename* folder) {
  HostState& s = Enter("resources.load");
  if (!CheckFilename(s, folder, "resources.load")) return nullptr;
  if (s.Fails(FaultPoint::kResourceLoad)) return nullptr;
  std::error_code error;
  // The error_code overload keeps file system errors from being thrown through the plug-in's call.
  if (!std::filesystem::is_directory(folder->path, error)) {
    s.Message("resource folder not found: " + folder->path.string());
    return nullptr;
  }
  auto resource = std::make_unique<HostResource>();
  resource->folder = folder->path;
  return s.resources.Add(std::move(resource));
}

void ResourceFree(HostResource* resource, int32_t value) {
  HostState& s = Enter("resources.free");
  // The breach returns early, so a failed free records no effect.
  if (!s.resources.Destroy(resource)) {
    s.Breach("resources.free: the resource is not live");
    return;
  }
  s.effects.Record(ResourceFreed{value});
}

}  // namespace

// One table for the whole run, built at the first call.
const HostResourceTable& ResourceTable() {
  static const HostResourceTable table = {sizeof(HostResourceTable), ResourceLoad, ResourceFree};
  return table;
}

}  // namespace hostsim

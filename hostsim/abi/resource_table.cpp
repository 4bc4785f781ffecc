// The host's resource table: a plug-in's resource folder.
#include "hostsim/abi/host_tables.h"

#include <filesystem>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Answers null for a file name that fails its check, an injected fault or a path that is not a
// folder. The resource stays owned by the host's state, and the plug-in gets a plain pointer to
// give back through ResourceFree.
HostResource* ResourceLoad(const HostFilename* folder) {
  HostState& state = Enter("resources.load");
  if (!CheckFilename(state, folder, "resources.load")) return nullptr;
  if (state.Fails(FaultPoint::kResourceLoad)) return nullptr;
  std::error_code error;
  // With the error code passed in, a missing or unreadable path answers false instead of throwing.
  if (!std::filesystem::is_directory(folder->path, error)) {
    state.Message("resource folder not found: " + folder->path.string());
    return nullptr;
  }
  auto resource = std::make_unique<HostResource>();
  resource->folder = folder->path;
  return state.resources.Add(std::move(resource));
}

void ResourceFree(HostResource* resource, int32_t value) {
  HostState& state = Enter("resources.free");
  if (!state.resources.Destroy(resource)) {
    state.Breach("resources.free: the resource is not live");
    return;
  }
  // Reached only when a live resource was destroyed, so a failed free leaves no effect.
  state.effects.Record(ResourceFreed{value});
}

}  // namespace

const HostResourceTable& ResourceTable() {
  static const HostResourceTable table = {sizeof(HostResourceTable), ResourceLoad, ResourceFree};
  return table;
}

}  // namespace hostsim

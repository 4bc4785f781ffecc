// The host's container table: a node's data, read and written by id.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

int32_t ContainerGetInt32(const HostContainer* container, int32_t id, int32_t fallback) {
  HostState& state = Enter("containers.get_int32");
  if (!CheckContainer(state, container, "containers.get_int32")) return fallback;
  // The fallback stands in both for a refused container and for an id without an integer, so a
  // caller passing 7 cannot tell a stored 7 from a missing one.
  return container->GetInt(id).value_or(fallback);
}

void ContainerSetInt32(HostContainer* container, int32_t id, int32_t value) {
  HostState& state = Enter("containers.set_int32");
  if (!CheckContainer(state, container, "containers.set_int32")) return;
  container->SetInt(id, value);
  // A container without an owner still takes the value, but no write is recorded because there is
  // no node to name.
  if (container->owner != nullptr) state.RecordWrite(*container->owner, id, value, WriteRoute::kContainer);
}

HostContainer* ContainerGetContainer(HostContainer* container, int32_t id) {
  HostState& state = Enter("containers.get_container");
  if (!CheckContainer(state, container, "containers.get_container")) return nullptr;
  // An injected failure answers null just as a refused container does, so callers have to test the
  // result before using it.
  if (state.Fails(FaultPoint::kSubContainer)) return nullptr;
  return container->SubContainer(id);
}

void ContainerSetString(HostContainer* container, int32_t id, const HostString* value) {
  HostState& state = Enter("containers.set_string");
  // Both arguments are checked before anything is written, so a refused string leaves the
  // container unchanged and records no write.
  if (!CheckContainer(state, container, "containers.set_string") ||
      !CheckString(state, value, "containers.set_string")) {
    return;
  }
  container->SetString(id, value->utf8);
  if (container->owner != nullptr)
    state.RecordWrite(*container->owner, id, value->utf8, WriteRoute::kContainer);
}

const HostIncludeList* ContainerGetIncludeList(HostContainer* container, int32_t id) {
  HostState& state = Enter("containers.get_include_list");
  if (!CheckContainer(state, container, "containers.get_include_list")) return nullptr;
  if (state.Fails(FaultPoint::kCustomData)) return nullptr;
  return container->IncludeList(id);
}

}  // namespace

const HostContainerTable& ContainerTable() {
  // Entries are matched by position after the size, so a new function must go where
  // HostContainerTable declares it.
  static const HostContainerTable table = {sizeof(HostContainerTable), ContainerGetInt32,
                                           ContainerSetInt32,          ContainerGetContainer,
                                           ContainerSetString,         ContainerGetIncludeList};
  return table;
}

}  // namespace hostsim

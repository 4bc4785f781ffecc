// The host's registry table: a plug-in's registration.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Runs the checks from cheapest to most specific and leaves at the first refusal. The plug-in is
// added only after the last one, so a refused request leaves the registry as it was.
int32_t RegistryRegisterPlugin(int32_t version, int32_t type, int32_t id, const HostString* name,
                               const void* record, int32_t record_size) {
  HostState& state = Enter("registry.register_plugin");
  Registration registration;
  registration.id = id;
  // Every way out goes through here, so each attempt is recorded as an effect, accepted or not. An
  // empty refusal means accepted.
  const auto answer = [&](std::string refusal) {
    registration.accepted = refusal.empty();
    registration.reason = std::move(refusal);
    // Copied out because the registration is moved away before the answer is given.
    const bool accepted = registration.accepted;
    state.effects.Record(std::move(registration));
    return accepted ? HOST_ANSWER_TRUE : HOST_ANSWER_FALSE;
  };
  if (!CheckString(state, name, "registry.register_plugin")) return answer("no name");
  // Filled in once the name is known to be live; a request refused for its name is recorded with
  // an empty one.
  registration.name = name->utf8;
  if (state.Fails(FaultPoint::kRegisterPlugin)) return answer("fault injected");
  if (state.options.refuse_registrations) return answer("the host refuses registrations");
  if (std::string refusal = RegistrationRefusal(type, record, record_size); !refusal.empty())
    return answer(refusal);
  // The first plug-in to take an id keeps it.
  if (state.plugins.Find(id) != nullptr) return answer("id already registered");
  RegisteredPlugin plugin;
  plugin.id = id;
  plugin.version = version;
  plugin.name = name->utf8;
  plugin.record = *static_cast<const HostTagRecord*>(record);
  plugin.record.icon = nullptr;  // the plug-in frees its bitmap right after this call
  // Read from the plug-in's own record, as the copy's icon was just cleared.
  if (const HostBitmap* icon = static_cast<const HostTagRecord*>(record)->icon) {
    if (!CheckBitmap(state, icon, "registry.register_plugin")) return answer("icon is not a live bitmap");
    // A live bitmap that was never loaded is no reason to refuse: the plug-in is registered
    // without an icon.
    if (icon->loaded) {
      const auto scale = icon->reals.find(HOST_BITMAP_SETTING_SCALE);
      plugin.icon = RegisteredIcon{icon->image, scale != icon->reals.end() ? scale->second : 1.0};
    }
  }
  state.plugins.Add(std::move(plugin));
  return answer("");
}

}  // namespace

const HostRegistryTable& RegistryTable() {
  static const HostRegistryTable table = {sizeof(HostRegistryTable), RegistryRegisterPlugin};
  return table;
}

}  // namespace hostsim

// The host's library of parameter ids and descriptions.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// ---- parameter ids and descriptions ------------------------------------------

HostParamId* IdCreate(int32_t id, int32_t data_type, int32_t creator) {
  HostState& state = Enter("descriptions.id_create");
  if (state.Fails(FaultPoint::kParamIdCreate)) return nullptr;
  // Built with a single level, so IdLevel answers for index 0 of this id and fails for index 1.
  auto param_id = std::make_unique<HostParamId>(OneLevelId(id, data_type, creator));
  param_id->made_for_plugin = true;
  // The store takes ownership and the plug-in gets a plain pointer, which it gives back through
  // IdDestroy.
  return state.param_ids.Add(std::move(param_id));
}

void IdDestroy(HostParamId* id) {
  HostState& state = Enter("descriptions.id_destroy");
  DestroyMadeForPlugin(state, state.param_ids, id, "descriptions.id_destroy");
}

int32_t IdLevel(const HostParamId* id, int32_t index, int32_t* level_id, int32_t* data_type,
                int32_t* creator) {
  HostState& state = Enter("descriptions.id_level");
  if (!CheckParamId(state, id, "descriptions.id_level")) return 0;
  // An index out of range fails without a breach and leaves the outputs untouched, which is why
  // ParamId::FirstLevelId clears its result before the call.
  if (index < 0 || static_cast<size_t>(index) >= id->levels.size()) return 0;
  const HostParamLevel& level = id->levels[static_cast<size_t>(index)];
  // Each output is optional: a null pointer skips that part of the level.
  if (level_id != nullptr) *level_id = level.id;
  if (data_type != nullptr) *data_type = level.data_type;
  if (creator != nullptr) *creator = level.creator;
  return 1;
}

int32_t IdIsPrefix(const HostParamId* prefix, const HostParamId* id) {
  HostState& state = Enter("descriptions.id_is_prefix");
  if (!CheckParamId(state, prefix, "descriptions.id_is_prefix") ||
      !CheckParamId(state, id, "descriptions.id_is_prefix")) {
    return 0;
  }
  return IsPrefix(*prefix, *id) ? 1 : 0;
}

int32_t DescriptionRegister(int32_t type_id, const HostString* name, HostResource* resource) {
  HostState& state = Enter("descriptions.register_description");
  if (!CheckString(state, name, "descriptions.register_description")) return 0;
  if (state.Fails(FaultPoint::kDescriptionRegister)) return 0;
  const std::string subject = "description \"" + name->utf8 + "\" of " + IntegerText(type_id);
  // A missing resource gives a message and a failed registration, whereas a pointer that is not
  // among the live resources is a breach. The liveness test must come before the folder is read
  // through the pointer.
  if (resource == nullptr) {
    state.Message(subject + " registered without a resource");
    return 0;
  }
  if (!state.resources.Contains(resource)) {
    state.Breach("descriptions.register_description: the resource is not live");
    return 0;
  }
  // Parsing comes before registration, so a description that does not parse leaves the registered
  // ones as they were. On success the parsed resource is moved into the register, and
  // parsed.resource is not to be used afterwards.
  DescriptionParseResult parsed = ParseDescriptionResource(resource->folder, name->utf8);
  if (!parsed.ok) {
    state.Message(subject + " not registered: " + parsed.error);
    return 0;
  }
  state.descriptions.Register(type_id, std::move(parsed.resource));
  return 1;
}

// A description is valid only while the host is building it. The pointer is compared, not read, so
// one kept from an earlier build is reported as a breach without being touched. Null fails
// quietly.
bool CheckDescription(HostState& state, const HostDescription* description, const char* function) {
  if (description == nullptr) return false;
  if (description == state.building_description) return true;
  state.Breach(std::string(function) + ": the description is not the one under construction");
  return false;
}

int32_t DescriptionLoad(HostDescription* description, int32_t type_id) {
  HostState& state = Enter("descriptions.load");
  if (!CheckDescription(state, description, "descriptions.load")) return 0;
  if (state.Fails(FaultPoint::kDescriptionLoad)) return 0;
  // Finds what DescriptionRegister stored under the same type id, so registration has to come
  // first. Without it the load fails with a message, and the description's type id stays as it
  // was.
  const DescriptionResource* resource = state.descriptions.Find(type_id);
  if (resource == nullptr) {
    state.Message("no description registered for " + IntegerText(type_id));
    return 0;
  }
  description->type_id = type_id;
  // The callback lets FillDescription ask for the entries fault while it works. Nothing from the
  // fill is tested here, so the answer is 1 once a resource was found.
  FillDescription(*description, *resource, [&state] { return state.Fails(FaultPoint::kDescriptionEntries); });
  return 1;
}

const HostParamId* DescriptionSingleRequested(HostDescription* description) {
  HostState& state = Enter("descriptions.single_requested");
  if (!CheckDescription(state, description, "descriptions.single_requested")) return nullptr;
  // Hands out the pointer the description holds, without making a new id through IdCreate.
  return description->requested;
}

HostContainer* DescriptionParameterSettings(HostDescription* description, const HostParamId* id) {
  HostState& state = Enter("descriptions.parameter_settings");
  if (!CheckDescription(state, description, "descriptions.parameter_settings") ||
      !CheckParamId(state, id, "descriptions.parameter_settings")) {
    return nullptr;
  }
  // Settings are given only for a description marked as loaded; before that the answer is null,
  // with no breach. The fault point is asked first, whether or not the description is loaded.
  if (state.Fails(FaultPoint::kDescriptionSettings) || !description->loaded) return nullptr;
  return ParameterSettings(*description, *id);
}

}  // namespace

const HostDescriptionLibrary& DescriptionLibraryTable() {
  // Entries follow the size by position, so their order must be that of the fields in
  // HostDescriptionLibrary.
  static const HostDescriptionLibrary table = {sizeof(HostDescriptionLibrary),
                                               IdCreate,
                                               IdDestroy,
                                               IdLevel,
                                               IdIsPrefix,
                                               DescriptionRegister,
                                               DescriptionLoad,
                                               DescriptionSingleRequested,
                                               DescriptionParameterSettings};
  return table;
}

}  // namespace hostsim

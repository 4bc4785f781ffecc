/*
 * Builds a description's settings from a parsed resource. `FillDescription` asks
 * `CoveredParameters` which parameters apply and stores a container under each one's id, where
 * `ParameterSettings` later finds it. The covered parameters are pointers into the resource, so it
 * must outlive their use.
 */
#include "hostsim/scene/descriptions.h"

namespace hostsim {

const DescriptionResource* DescriptionRegistry::Find(int32_t type_id) const {
  const auto found = resources_.find(type_id);
  return found != resources_.end() ? &found->second : nullptr;
}

std::vector<const DescriptionParameter*> CoveredParameters(const HostDescription& description,
                                                           const DescriptionResource& resource) {
  std::vector<const DescriptionParameter*> covered;
  for (const DescriptionParameter& parameter : resource.parameters) {
    if (!description.requested || FirstLevelId(*description.requested) == parameter.id)
      covered.push_back(&parameter);
  }
  return covered;
}

void FillDescription(HostDescription& description, const DescriptionResource& resource,
                     const std::function<bool()>& omit_entries) {
  // Filling again starts from nothing, so pointers from earlier `ParameterSettings` calls dangle
  // after this.
  description.settings.clear();
  for (const DescriptionParameter* parameter : CoveredParameters(description, resource)) {
    auto settings = std::make_unique<HostContainer>();
    // The kind is tested first, so `omit_entries` is asked once for each covered cycle and not at
    // all for other kinds.
    if (parameter->kind == ParameterKind::kCycle && !omit_entries()) {
      HostContainer& entries = settings->EnsureSubContainer(HOST_CYCLE_ENTRIES_KEY);
      // A value listed twice keeps its last label.
      for (const auto& [value, label] : parameter->entries) entries.SetString(value, label);
    }
    description.settings[parameter->id] = std::move(settings);
  }
  description.loaded = true;
}

HostContainer* ParameterSettings(const HostDescription& description, const HostParamId& id) {
  const auto found = description.settings.find(FirstLevelId(id));
  return found != description.settings.end() ? found->second.get() : nullptr;
}

}  // namespace hostsim

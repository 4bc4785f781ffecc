// Descriptions: the parsed description resources registered per type id, and
// the description the host builds for a panel (settings per parameter, with an
// entries container for cycles that the plug-in fills).
#ifndef KESTROVE_HOSTSIM_DESCRIPTIONS_H
#define KESTROVE_HOSTSIM_DESCRIPTIONS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "host/abi/tables.h"
#include "hostsim/resources/description_resource.h"
#include "hostsim/scene/containers.h"
#include "hostsim/scene/values.h"

struct HostDescription {
  int32_t type_id = 0;
  // The single parameter asked for (a host-owned id), or null for the whole description.
  const HostParamId* requested = nullptr;
  bool loaded = false;
  std::map<int32_t, std::unique_ptr<HostContainer>> settings;
};

namespace hostsim {

class DescriptionRegistry {
 public:
  void Register(int32_t type_id, DescriptionResource resource) { resources_[type_id] = std::move(resource); }
  const DescriptionResource* Find(int32_t type_id) const;
  void Clear() { resources_.clear(); }

 private:
  std::map<int32_t, DescriptionResource> resources_;
};

// The resource's parameters the description covers: all of them, or the one
// whose id is the first level of the requested id.
std::vector<const DescriptionParameter*> CoveredParameters(const HostDescription& description,
                                                           const DescriptionResource& resource);
// Gives every covered parameter a settings container; cycles get an entries
// sub-container under HOST_CYCLE_ENTRIES_KEY unless omit_entries answers true.
void FillDescription(HostDescription& description, const DescriptionResource& resource,
                     const std::function<bool()>& omit_entries);
// The settings of the parameter named by id's first level, or null.
HostContainer* ParameterSettings(const HostDescription& description, const HostParamId& id);

}  // namespace hostsim

#endif

// The host's parameter containers: id -> integer, real, string, an owned
// sub-container or owned custom data (include lists). Keys iterate in order.
#ifndef KESTROVE_HOSTSIM_CONTAINERS_H
#define KESTROVE_HOSTSIM_CONTAINERS_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/datum.h"
#include "hostsim/scene/include_lists.h"
#include "hostsim/scene/live_registry.h"

struct HostContainer : hostsim::Tracked<HostContainer> {
  using Element = std::variant<int32_t, double, std::string, std::unique_ptr<HostContainer>,
                               std::unique_ptr<HostIncludeList>>;

  std::optional<int32_t> GetInt(int32_t id) const;
  // Integers, reals and strings as data; anything else (or nothing) as no data.
  hostsim::Datum GetData(int32_t id) const;
  void SetInt(int32_t id, int32_t value) { elements[id] = value; }
  void SetReal(int32_t id, double value) { elements[id] = value; }
  void SetString(int32_t id, std::string value) { elements[id] = std::move(value); }
  void Remove(int32_t id) { elements.erase(id); }

  // Null when id holds nothing or something else.
  HostContainer* SubContainer(int32_t id) const;
  HostContainer& EnsureSubContainer(int32_t id);
  HostIncludeList* IncludeList(int32_t id) const;
  HostIncludeList& EnsureIncludeList(int32_t id);
  std::vector<int32_t> Keys() const;

  std::map<int32_t, Element> elements;
  // The node whose parameters these are; null for sub-containers and description settings.
  HostNode* owner = nullptr;
};

#endif

/*
 * Stores parameter values by id in a `std::map` of variants and answers each lookup by testing the
 * type held, without conversion. An absent id and a wrong type give the same empty answer. The two
 * Ensure methods try their lookup first and create an element only when it fails.
 */
#include "hostsim/scene/containers.h"

std::optional<int32_t> HostContainer::GetInt(int32_t id) const {
  const auto found = elements.find(id);
  if (found == elements.end() || !std::holds_alternative<int32_t>(found->second)) return std::nullopt;
  return std::get<int32_t>(found->second);
}

hostsim::Datum HostContainer::GetData(int32_t id) const {
  const auto found = elements.find(id);
  if (found == elements.end()) return {};
  if (const auto* value = std::get_if<int32_t>(&found->second)) return *value;
  if (const auto* value = std::get_if<double>(&found->second)) return *value;
  if (const auto* value = std::get_if<std::string>(&found->second)) return *value;
  return {};
}

// The result can be changed even through a const parent, because constness stops at the
// unique_ptr. The element still owns it, so removing or overwriting the id leaves the pointer
// dangling.
HostContainer* HostContainer::SubContainer(int32_t id) const {
  const auto found = elements.find(id);
  if (found == elements.end()) return nullptr;
  const auto* sub = std::get_if<std::unique_ptr<HostContainer>>(&found->second);
  return sub != nullptr ? sub->get() : nullptr;
}

HostContainer& HostContainer::EnsureSubContainer(int32_t id) {
  if (HostContainer* existing = SubContainer(id)) return *existing;
  auto sub = std::make_unique<HostContainer>();
  HostContainer& result = *sub;
  // Whatever else the id held, such as an integer, is replaced here. The reference taken before
  // the move stays valid, since ownership moves but the heap object doesn't.
  elements[id] = std::move(sub);
  return result;
}

HostIncludeList* HostContainer::IncludeList(int32_t id) const {
  const auto found = elements.find(id);
  if (found == elements.end()) return nullptr;
  const auto* list = std::get_if<std::unique_ptr<HostIncludeList>>(&found->second);
  return list != nullptr ? list->get() : nullptr;
}

HostIncludeList& HostContainer::EnsureIncludeList(int32_t id) {
  if (HostIncludeList* existing = IncludeList(id)) return *existing;
  auto list = std::make_unique<HostIncludeList>();
  HostIncludeList& result = *list;
  elements[id] = std::move(list);
  return result;
}

std::vector<int32_t> HostContainer::Keys() const {
  std::vector<int32_t> keys;
  for (const auto& [id, element] : elements) keys.push_back(id);
  return keys;
}

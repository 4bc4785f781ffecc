/*
 * Decides whether a registration record is acceptable and keeps the plug-ins that were accepted.
 * The two halves don't call each other: the caller asks RegistrationRefusal first, looks the id up
 * with Find, and only then calls Add. The registry owns its entries and hands out plain pointers
 * to them, which last until Clear or its own end.
 */
#include "hostsim/abi/plugin_registry.h"

#include "hostsim/scene/datum.h"

namespace hostsim {

namespace {

#if defined(HOST_FLAVOUR_MACOS)
// The first entry whose second word is not 0, or null.
const char* NonZeroAdjustment(const HostTagRecord& record) {
// Builds both the field and the answer from one name: for draw it tests record.draw_adjust and
// returns "draw".
#define KESTROVE_CHECK_ADJUST(name) \
  if (record.name##_adjust != 0) return #name;
  KESTROVE_CHECK_ADJUST(init)
  KESTROVE_CHECK_ADJUST(free)
  KESTROVE_CHECK_ADJUST(read)
  KESTROVE_CHECK_ADJUST(write)
  KESTROVE_CHECK_ADJUST(copy_to)
  KESTROVE_CHECK_ADJUST(message)
  KESTROVE_CHECK_ADJUST(get_parameter)
  KESTROVE_CHECK_ADJUST(set_parameter)
  KESTROVE_CHECK_ADJUST(get_enabling)
  KESTROVE_CHECK_ADJUST(is_instance_of)
  KESTROVE_CHECK_ADJUST(get_description)
  KESTROVE_CHECK_ADJUST(is_document_related)
  KESTROVE_CHECK_ADJUST(can_insert_into)
  KESTROVE_CHECK_ADJUST(parameter_changed)
  KESTROVE_CHECK_ADJUST(draw)
  KESTROVE_CHECK_ADJUST(icon_override)
  KESTROVE_CHECK_ADJUST(attached)
  KESTROVE_CHECK_ADJUST(execute)
  KESTROVE_CHECK_ADJUST(add_to_execution)
  KESTROVE_CHECK_ADJUST(detached)
#undef KESTROVE_CHECK_ADJUST
  return nullptr;
}
#endif

}  // namespace

// The first failed check gives the reason, so their order matters: the type says what record
// should be, and null and size are ruled out before the cast reads it.
std::string RegistrationRefusal(int32_t type, const void* record, int32_t record_size) {
  if (type != HOST_PLUGIN_TYPE_TAG) return "plug-in type " + IntegerText(type) + " is not a tag";
  if (record == nullptr) return "no registration record";
  if (record_size != HOST_TAG_RECORD_SIZE) {
    return "record size " + IntegerText(record_size) + ", expected " + IntegerText(HOST_TAG_RECORD_SIZE);
  }
  const auto& tag_record = *static_cast<const HostTagRecord*>(record);
  if (tag_record.allocate == nullptr || tag_record.release == nullptr)
    return "record without allocate or release";
#if defined(HOST_FLAVOUR_MACOS)
  if (const char* entry = NonZeroAdjustment(tag_record)) {
    return std::string("entry ") + entry + " has a non-zero second word";
  }
#endif
  return {};
}

// Does not look for a duplicate id; Find would go on answering the earlier entry. Each entry has
// its own allocation, so the returned reference stays valid when the vector grows.
const RegisteredPlugin& PluginRegistry::Add(RegisteredPlugin plugin) {
  plugins_.push_back(std::make_unique<RegisteredPlugin>(std::move(plugin)));
  return *plugins_.back();
}

// Null when no plug-in has the id.
const RegisteredPlugin* PluginRegistry::Find(int32_t id) const {
  for (const auto& plugin : plugins_) {
    if (plugin->id == id) return plugin.get();
  }
  return nullptr;
}

// In order of registration. The list is a snapshot, but the plug-ins it points to still belong to
// the registry.
std::vector<const RegisteredPlugin*> PluginRegistry::All() const {
  std::vector<const RegisteredPlugin*> all;
  for (const auto& plugin : plugins_) all.push_back(plugin.get());
  return all;
}

}  // namespace hostsim

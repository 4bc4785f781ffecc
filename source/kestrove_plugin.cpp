// Start-up of the plug-in: registration of the tag type and the plug-in
// messages.
#include "host/abi/tag_record.h"
#include "host/icon.h"
#include "host/plugin_hooks.h"
#include "host/plugin_resource.h"
#include "host/registration.h"
#include "source/kestrove_tag.h"
#include "source/plugin_id.h"

namespace {
// Shown in the tag menu and remembered by the host with each tag.
constexpr int32_t kInfoFlags = HOST_TAG_INFO_REMEMBERED | HOST_TAG_INFO_VISIBLE;
constexpr int32_t kLevel = 0;
constexpr double kIconScale = 1.0;
}  // namespace

bool PluginStart() {
  int32_t registered;
  {
    host::String icon_file("kestrove.png");
    host::String description("kestrove");
    host::String name("Kestrove");
    HostBitmap* icon = host::LoadResourceIcon(icon_file, kIconScale);
    registered = host::RegisterTagPlugin(KESTROVE_PLUGIN_ID, name, kInfoFlags,
                                         host::AllocateEntryFor<Kestrove::Alloc>, description, icon, kLevel);
    host::FreeIcon(icon);
  }
  host::PrintLine(host::String(registered != 0 ? "Kestrove initialized." : "Error initializing Kestrove."));
  return registered != 0;
}

bool PluginMessage(int32_t id, void*) {
  if (id == HOST_PLUGIN_MESSAGE_NONE) return true;
  if (id == HOST_PLUGIN_MESSAGE_LOAD_RESOURCE) return host::LoadPluginResource();
  return false;
}

void PluginEnd() {}

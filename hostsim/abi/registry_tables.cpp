// The host's library, bitmap, resource and registry tables.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"
#include "hostsim/resources/png_image.h"

namespace hostsim {

namespace {

// ---- libraries ---------------------------------------------------------------

const void* LibraryFind(int32_t library_id, int32_t table_size) {
  // Answers a host table by library id, or null when the id is unknown, the option for it is off
  // or the fault point fails. None of these is reported as a breach.
  HostState& s = Enter("libraries.find");
  // A negative size is turned away before the cast to size_t, where -1 would become a huge number.
  if (s.Fails(FaultPoint::kLibraryFind) || table_size < 0) return nullptr;
  const auto size = static_cast<size_t>(table_size);
  // The caller's size may be smaller than the host's table but not larger: against a table of 32
  // bytes, a request for 24 is met and one for 40 gets null.
  if (library_id == HOST_LIBRARY_DESCRIPTIONS && s.options.provide_description_library &&
      size <= DescriptionLibraryTable().size) {
    return &DescriptionLibraryTable();
  }
  if (library_id == HOST_LIBRARY_INCLUDE_LISTS && s.options.provide_include_list_library &&
      size <= IncludeListLibraryTable().size) {
    return &IncludeListLibraryTable();
  }
  return nullptr;
}

// ---- bitmaps -----------------------------------------------------------------

bool CheckBitmap(HostState& s, const HostBitmap* bitmap, const char* function) {
  // Null is refused quietly; only a non-null pointer that the host does not hold counts as a
  // breach.
  if (bitmap == nullptr) return false;
  if (s.bitmaps.Contains(bitmap)) return true;
  s.Breach(std::string(function) + ": the bitmap is not live");
  return false;
}

// The bitmap is owned by s.bitmaps; the plug-in gets a bare pointer that holds until
// bitmaps.destroy.
HostBitmap* BitmapCreate() {
  HostState& s = Enter("bitmaps.create");
  if (s.Fails(FaultPoint::kBitmapCreate)) return nullptr;
  return s.bitmaps.Add(std::make_unique<HostBitmap>());
}

int32_t BitmapLoad(HostBitmap* bitmap, const HostFilename* file) {
  HostState& s = Enter("bitmaps.load");
  // Both pointers are checked before the fault point is asked, so a bad argument never reaches it.
  if (!CheckBitmap(s, bitmap, "bitmaps.load") || !CheckFilename(s, file, "bitmaps.load")) return 0;
  if (s.Fails(FaultPoint::kBitmapLoad)) return 0;
  std::string error;
  // Decoded into a local first: when the load fails, the bitmap keeps the image and loaded flag it
  // had.
  PngImage image;
  if (!LoadPng(file->path, &image, &error)) {
    // An unreadable file is a message, not a breach, since the plug-in used the table correctly.
    s.Message("bitmap not loaded: " + error);
    return 0;
  }
  bitmap->image = std::move(image);
  bitmap->loaded = true;
  return 1;
}

// Works whether or not an image is loaded, and a second value for the same setting replaces the
// first. Registration later reads the icon's scale from here.
void BitmapSetReal(HostBitmap* bitmap, int32_t setting, double value) {
  HostState& s = Enter("bitmaps.set_real");
  if (!CheckBitmap(s, bitmap, "bitmaps.set_real")) return;
  bitmap->reals[setting] = value;
}

// Null is accepted and does nothing.
void BitmapDestroy(HostBitmap* bitmap) {
  HostState& s = Enter("bitmaps.destroy");
  if (bitmap != nullptr && !s.bitmaps.Destroy(bitmap))
    s.Breach("bitmaps.destroy: destroyed twice, or never made");
}

// ---- resources ---------------------------------------------------------------

HostResource* ResourceLoad(const HostFilename* folder) {
  HostState& s = Enter("resources.load");
  if (!CheckFilename(s, folder, "resources.load")) return nullptr;
  if (s.Fails(FaultPoint::kResourceLoad)) return nullptr;
  // With the error_code overload a path that cannot be examined gives false instead of an
  // exception, and is then reported like a missing folder.
  std::error_code error;
  if (!std::filesystem::is_directory(folder->path, error)) {
    s.Message("resource folder not found: " + folder->path.string());
    return nullptr;
  }
  auto resource = std::make_unique<HostResource>();
  // Only the path is kept; nothing in the folder is read here.
  resource->folder = folder->path;
  return s.resources.Add(std::move(resource));
}

// The value is passed on as given to the recorded effect, and only when a resource was really
// freed.
void ResourceFree(HostResource* resource, int32_t value) {
  HostState& s = Enter("resources.free");
  if (!s.resources.Destroy(resource)) {
    s.Breach("resources.free: the resource is not live");
    return;
  }
  s.effects.Record(ResourceFreed{value});
}

// ---- registry ----------------------------------------------------------------

int32_t RegistryRegisterPlugin(int32_t version, int32_t type, int32_t id, const HostString* name,
                               const void* record, int32_t record_size) {
  // The steps run from name to fault point, host option, record, id and icon, and the first that
  // fails gives the reason. Nothing enters s.plugins until the last has passed.
  HostState& s = Enter("registry.register_plugin");
  Registration registration;
  registration.id = id;
  // Files the outcome in the effects and turns it into the table's answer. It moves registration
  // away, so it must be the last thing done on a path.
  const auto answer = [&](std::string refusal) {
    registration.accepted = refusal.empty();
    registration.reason = std::move(refusal);
    const bool accepted = registration.accepted;
    s.effects.Record(std::move(registration));
    return accepted ? HOST_ANSWER_TRUE : HOST_ANSWER_FALSE;
  };
  if (!CheckString(s, name, "registry.register_plugin")) return answer("no name");
  registration.name = name->utf8;
  if (s.Fails(FaultPoint::kRegisterPlugin)) return answer("fault injected");
  if (s.options.refuse_registrations) return answer("the host refuses registrations");
  // Must come before the record is read below: it is what rules out a null record or one of the
  // wrong size.
  if (std::string refusal = RegistrationRefusal(type, record, record_size); !refusal.empty())
    return answer(refusal);
  // The first plug-in under an id stays; a second request for it is refused, not swapped in.
  if (s.plugins.Find(id) != nullptr) return answer("id already registered");
  RegisteredPlugin plugin;
  plugin.id = id;
  plugin.version = version;
  plugin.name = name->utf8;
  plugin.record = *static_cast<const HostTagRecord*>(record);
  plugin.record.icon = nullptr;  // the plug-in frees its bitmap right after this call
  // The icon comes from the caller's record, since the copy no longer has it. A dead bitmap
  // refuses the whole registration, while a live but unloaded one only leaves the icon out.
  if (const HostBitmap* icon = static_cast<const HostTagRecord*>(record)->icon) {
    if (!CheckBitmap(s, icon, "registry.register_plugin")) return answer("icon is not a live bitmap");
    if (icon->loaded) {
      const auto scale = icon->reals.find(HOST_BITMAP_SETTING_SCALE);
      // The pixels are copied, so they do not depend on the bitmap's life. Without a scale setting
      // the scale is 1.0.
      plugin.icon = RegisteredIcon{icon->image, scale != icon->reals.end() ? scale->second : 1.0};
    }
  }
  s.plugins.Add(std::move(plugin));
  return answer("");
}

}  // namespace

// The size comes first in the table, followed by the functions in the order of the struct's
// fields.
const HostLibraryTable& LibraryTable() {
  static const HostLibraryTable table = {sizeof(HostLibraryTable), LibraryFind};
  return table;
}

const HostBitmapTable& BitmapTable() {
  static const HostBitmapTable table = {sizeof(HostBitmapTable), BitmapCreate, BitmapLoad, BitmapSetReal,
                                        BitmapDestroy};
  return table;
}

const HostResourceTable& ResourceTable() {
  static const HostResourceTable table = {sizeof(HostResourceTable), ResourceLoad, ResourceFree};
  return table;
}

const HostRegistryTable& RegistryTable() {
  static const HostRegistryTable table = {sizeof(HostRegistryTable), RegistryRegisterPlugin};
  return table;
}

}  // namespace hostsim

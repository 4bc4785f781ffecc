// Registered plug-ins: a copy of each accepted registration record, its name
// and its icon's pixels (never the plug-in's bitmap handle, which the plug-in
// frees right after registering).
#ifndef KESTROVE_HOSTSIM_PLUGIN_REGISTRY_H
#define KESTROVE_HOSTSIM_PLUGIN_REGISTRY_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/abi/tag_record.h"
#include "hostsim/resources/png_image.h"

namespace hostsim {

struct RegisteredIcon {
  PngImage image;
  double scale = 1.0;  // HOST_BITMAP_SETTING_SCALE, 1 when the plug-in set none
};

struct RegisteredPlugin {
  int32_t id = 0;
  int32_t version = 0;
  std::string name;
  HostTagRecord record{};
  std::optional<RegisteredIcon> icon;
};

// Why a registration request is refused, or empty when it is acceptable.
// record_size is checked before record is read.
std::string RegistrationRefusal(int32_t type, const void* record, int32_t record_size);

class PluginRegistry {
 public:
  const RegisteredPlugin& Add(RegisteredPlugin plugin);
  const RegisteredPlugin* Find(int32_t id) const;
  std::vector<const RegisteredPlugin*> All() const;
  void Clear() { plugins_.clear(); }

 private:
  std::vector<std::unique_ptr<RegisteredPlugin>> plugins_;
};

}  // namespace hostsim

#endif

// The host's strings and file names. Both are host objects: the plug-in gets
// them through the tables and destroys the ones it made.
#ifndef KESTROVE_HOSTSIM_STRINGS_AND_NAMES_H
#define KESTROVE_HOSTSIM_STRINGS_AND_NAMES_H

#include <filesystem>
#include <string>

#include "host/abi/tables.h"

struct HostString {
  std::string utf8;
  bool made_for_plugin = false;  // made through the tables; the plug-in must destroy it
};

struct HostFilename {
  std::filesystem::path path;
  bool made_for_plugin = false;
};

namespace hostsim {

// Whether two names denote the same path once "." and ".." are resolved lexically.
bool SamePath(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace hostsim

#endif

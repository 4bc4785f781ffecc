/*
 * Gives visibility modes their names and tells which parameter ids carry such a mode; ModeSuffix
 * needs both a matching id and an integer in the datum, otherwise its result is empty.
 */
#include "hostsim/cli/visibility_modes.h"

namespace kestrove_cli {

const char* ModeName(int32_t mode) {
  switch (mode) {
    case HOST_SHOW_ON:
      return "shown";
    case HOST_SHOW_OFF:
      return "hidden";
    case HOST_SHOW_DEFAULT:
      return "default";
  }
  return "unknown";
}

bool IsVisibilityParameter(int32_t id) {
  return id == HOST_OBJECT_SHOW_IN_EDITOR || id == HOST_OBJECT_SHOW_IN_RENDER;
}

std::string ModeSuffix(int32_t id, const hostsim::Datum& value) {
  const int32_t* mode = std::get_if<int32_t>(&value);
  if (!IsVisibilityParameter(id) || mode == nullptr) return {};
  return std::string(" (") + ModeName(*mode) + ")";
}

}  // namespace kestrove_cli

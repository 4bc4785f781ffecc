/*
 * Compares paths by spelling alone, so symbolic links are not followed.
 */
#include "hostsim/scene/strings_and_names.h"

namespace hostsim {

bool SamePath(const std::filesystem::path& first, const std::filesystem::path& second) {
  return first.lexically_normal() == second.lexically_normal();
}

}  // namespace hostsim

/*
 * Compares paths by their text alone, without asking the file system.
 */
#include "hostsim/scene/strings_and_names.h"

namespace hostsim {

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace hostsim

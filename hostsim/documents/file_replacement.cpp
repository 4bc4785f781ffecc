/*
 * Makes up a sibling name without touching the disk, so the caller must create it exclusively and
 * retry if taken.
 */
#include "hostsim/documents/file_replacement.h"

#include <random>

namespace hostsim {

std::filesystem::path FreshNameBeside(const std::filesystem::path& path) {
  static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  // Both bounds are inclusive and sizeof counts the closing NUL: 37 - 2 = 35, the index of 'z'.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
  std::string letters;
  for (int count = 0; count < 12; ++count) letters += kLetters[pick(source)];
  std::filesystem::path name = path.filename();
  name += "." + letters + ".saving";
  return path.parent_path() / name;
}

}  // namespace hostsim

// The seed of the suite's random property tests.
#ifndef KESTROVE_TESTS_SUPPORT_PROPERTY_SEED_H
#define KESTROVE_TESTS_SUPPORT_PROPERTY_SEED_H

#include <cstdint>
#include <cstdlib>
#include <string>

namespace kestrove_test {

// A fixed seed keeps the suite repeatable; another can be tried by setting
// KESTROVE_PROPERTY_SEED.
inline uint32_t PropertySeed() {
  if (const char* given = std::getenv("KESTROVE_PROPERTY_SEED"))
    return static_cast<uint32_t>(std::stoul(given));
  return 27182818;
}

}  // namespace kestrove_test

#endif

// SplitMix64: a generator whose outputs its definition fixes on every
// platform and compiler, so that a seed gives the same frames and the same
// order in every build and host, and in every later version.
#ifndef KESTROVE_SOURCE_SPLIT_MIX_H
#define KESTROVE_SOURCE_SPLIT_MIX_H

#include <stdint.h>

class SplitMix {
 public:
  // A negative seed counts as its 64-bit two's complement.
  explicit SplitMix(int64_t seed) : state_(static_cast<uint64_t>(seed)) {}

  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15u;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A number 0 .. bound-1 (bound >= 1), by the remainder: the bias is below
  // bound / 2^64, far under anything an artist sees.
  uint64_t Below(uint64_t bound) { return Next() % bound; }

 private:
  uint64_t state_;
};

#endif

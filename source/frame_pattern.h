// A run of frames typed as From, To and Every: From, From+Every, ... up to
// To, never past it; or, with Pattern "Random", gaps drawn from Seed, each
// at least Shortest gap and on average Every. The numbers are the panel's
// 32-bit ones, so the arithmetic in 64 bits cannot overflow.
#ifndef KESTROVE_SOURCE_FRAME_PATTERN_H
#define KESTROVE_SOURCE_FRAME_PATTERN_H

#include <stdint.h>

#include "source/split_mix.h"

// The entries of the Pattern drop-down.
inline constexpr int32_t kPatternEvery = 0;
inline constexpr int32_t kPatternRandom = 1;

struct FramePattern {
  int32_t from;
  int32_t to;
  int32_t every;
  bool random = false;
  int32_t seed = 1;
  // Below 1 counts as 1.
  int32_t shortest_gap = 1;

  // The frames ascending, one at a time.
  class Walk {
   public:
    explicit Walk(const FramePattern& pattern)
        : pattern_(pattern), gaps_(pattern.seed), next_(pattern.from) {}
    // The next frame; false after the last.
    bool Next(int64_t* frame);

   private:
    const FramePattern& pattern_;
    SplitMix gaps_;
    int64_t next_;
  };

  // Only a pattern with From <= To and Every >= 1 has frames.
  bool IsValid() const { return from <= to && every >= 1; }
  // How many frames the pattern has; 0 when it is not valid. A random one is
  // walked through.
  int64_t Count() const;
  // The frame at index of a regular pattern, counting from 0 at From.
  int64_t At(int64_t index) const { return from + index * static_cast<int64_t>(every); }
  // Whether frame is one of a regular pattern's.
  bool Contains(int64_t frame) const;
  // A random gap: Shortest gap plus 0 .. 2 (Every - Shortest gap), evenly,
  // or Shortest gap alone when Every is not above it.
  int64_t RandomGap(SplitMix& gaps) const;
};

#endif

// A run of frames typed as From, To and Every: From, From+Every, ... up to
// To, never past it. The three are the panel's 32-bit numbers, so the
// arithmetic in 64 bits cannot overflow.
#ifndef KESTROVE_SOURCE_FRAME_PATTERN_H
#define KESTROVE_SOURCE_FRAME_PATTERN_H

#include <stdint.h>

struct FramePattern {
  int32_t from;
  int32_t to;
  int32_t every;

  // Only a pattern with From <= To and Every >= 1 has frames.
  bool IsValid() const { return from <= to && every >= 1; }
  // How many frames the pattern has; 0 when it is not valid.
  int64_t Count() const;
  // The frame at index, counting from 0 at From.
  int64_t At(int64_t index) const { return from + index * static_cast<int64_t>(every); }
  // Whether frame is one of the pattern's.
  bool Contains(int64_t frame) const;
};

#endif

/*
 * Counts and tests a pattern's frames arithmetically; IsValid runs first, so no division meets a
 * zero every.
 */
#include "source/frame_pattern.h"

int64_t FramePattern::Count() const {
  return IsValid() ? (static_cast<int64_t>(to) - from) / every + 1 : 0;
}

bool FramePattern::Contains(int64_t frame) const {
  return IsValid() && frame >= from && frame <= to && (frame - from) % every == 0;
}

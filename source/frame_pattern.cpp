/*
 * Generates a pattern's frames step by step, and counts or tests them by arithmetic where the step
 * is regular.
 */
#include "source/frame_pattern.h"

bool FramePattern::Walk::Next(int64_t* frame) {
  if (!pattern_.IsValid() || next_ > pattern_.to) return false;
  *frame = next_;
  next_ += pattern_.random ? pattern_.RandomGap(gaps_) : pattern_.every;
  return true;
}

int64_t FramePattern::Count() const {
  if (!IsValid()) return 0;
  // From 0 to 10 every 3 gives 10 / 3 + 1 = 4 frames: 0, 3, 6, 9.
  if (!random) return (static_cast<int64_t>(to) - from) / every + 1;
  int64_t count = 0;
  Walk walk(*this);
  for (int64_t frame; walk.Next(&frame);) ++count;
  return count;
}

bool FramePattern::Contains(int64_t frame) const {
  return IsValid() && frame >= from && frame <= to && (frame - from) % every == 0;
}

int64_t FramePattern::RandomGap(SplitMix& gaps) const {
  const int64_t shortest = shortest_gap < 1 ? 1 : shortest_gap;
  if (every <= shortest) return shortest;
  // Every 10 with shortest 4 draws 0 to 12, so gaps run from 4 to 16.
  return shortest + static_cast<int64_t>(gaps.Below(2 * static_cast<uint64_t>(every - shortest) + 1));
}

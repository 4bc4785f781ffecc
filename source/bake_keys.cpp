#include "source/bake_keys.h"

#include "source/switch_rule.h"

// Nothing comes before the lowest frame number, so a list that starts there
// has no start key.
BakeKeys::BakeKeys(AscendingFrames ascending, int32_t start_hidden, int32_t rate, int64_t offset)
    : ascending_(ascending),
      start_hidden_(start_hidden),
      rate_(rate),
      offset_(offset),
      start_keys_(ascending.count > 0 && ascending.frames[0] + offset > INT32_MIN ? 1 : 0) {}

// The start key sits at time zero, or a frame before a first listed frame at
// or below zero.
BakeKey BakeKeys::At(int64_t index) const {
  if (index < start_keys_) {
    const int32_t first = static_cast<int32_t>(ascending_.frames[0] + offset_);
    return {first > 0 ? TimeFromSeconds(0.0) : TimeOfFrame(first - 1, rate_), StartMode(start_hidden_)};
  }
  const int64_t position = index - start_keys_;
  const int32_t frame = static_cast<int32_t>(ascending_.frames[position] + offset_);
  return {TimeOfFrame(frame, rate_), ModeFromSwitch(position, start_hidden_)};
}

/*
 * Moves frame numbers in 64 bits and holds or checks them against the frame range.
 */
#include "source/listed_object_delay.h"

#include "source/frame_list.h"

int64_t DelayedFrame(int32_t frame, int64_t offset) {
  const int64_t delayed = frame - offset;
  if (delayed < INT32_MIN) return INT32_MIN;
  if (delayed > INT32_MAX) return INT32_MAX;
  return delayed;
}

bool ShiftedFramesInRange(AscendingFrames ascending, int64_t offset) {
  if (ascending.count == 0) return true;
  // The frames ascend, so the first and last bound the rest.
  return IsFrameNumber(ascending.frames[0] + offset) &&
         IsFrameNumber(ascending.frames[ascending.count - 1] + offset);
}

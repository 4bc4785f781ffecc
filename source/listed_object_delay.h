// Delay per object: the k-th listed object (k from 1) switches k times the
// delay later than the tag's object. Worked out in 64 bits, where neither
// factor can overflow.
#ifndef KESTROVE_SOURCE_LISTED_OBJECT_DELAY_H
#define KESTROVE_SOURCE_LISTED_OBJECT_DELAY_H

#include "source/ascending_frames.h"

// How many frames the object at place (from 1) lags behind.
inline int64_t DelayOffset(int64_t place, int32_t delay) {
  return place * delay;
}

// The frame of the tag's object whose mode the delayed object shows at
// frame, held to the 32-bit frame range.
int64_t DelayedFrame(int32_t frame, int64_t offset);

// Whether every listed frame moved by offset is still a frame number.
bool ShiftedFramesInRange(AscendingFrames ascending, int64_t offset);

#endif

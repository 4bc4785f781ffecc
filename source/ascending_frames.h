// The frame list as the switch rule, the drop-down and the bake read it:
// distinct frames in ascending order. Plain data, so the rules over it are
// pure functions.
#ifndef KESTROVE_SOURCE_ASCENDING_FRAMES_H
#define KESTROVE_SOURCE_ASCENDING_FRAMES_H

#include <stdint.h>

struct AscendingFrames {
  const int64_t* frames;
  int64_t count;
};

#endif

// Ordering of the frame list: the list holds distinct frames, so any
// ascending sort gives the same order and a bisection finds the same position
// as a scan.
#ifndef KESTROVE_SOURCE_FRAME_ORDER_H
#define KESTROVE_SOURCE_FRAME_ORDER_H

#include <stdint.h>

// Sorts frames ascending in place. The first sorted_count elements are known
// to be ascending already: one trailing element is moved into place, anything
// else is heap-sorted.
void SortAscending(int64_t* frames, int64_t count, int64_t sorted_count);

// The first position whose frame is not below frame, in an ascending list.
int64_t LowerBound(const int64_t* frames, int64_t count, int64_t frame);

// The position of the last frame at or below frame in an ascending list, or
// -1 when every frame lies above it.
int64_t LastAtOrBelow(const int64_t* frames, int64_t count, int64_t frame);

// The same, looked for first at hint and the position after it, as playback
// one frame after another finds it; any other hint costs two comparisons.
int64_t LastAtOrBelowNear(const int64_t* frames, int64_t count, int64_t frame, int64_t hint);

#endif

/*
 * Sorts a frame array in place and bisects it. SortAscending chooses by the number of unsorted
 * trailing elements, and the lookups build on LowerBound, so they need an ascending array.
 */
#include "source/frame_order.h"

namespace {

void SiftDown(int64_t* frames, int64_t root, int64_t count) {
  for (;;) {
    int64_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && frames[child + 1] > frames[child]) ++child;
    if (frames[root] >= frames[child]) return;
    int64_t swap = frames[root];
    frames[root] = frames[child];
    frames[child] = swap;
    root = child;
  }
}

void HeapSort(int64_t* frames, int64_t count) {
  // Elements from count / 2 on have no children, so building the heap starts at the last parent.
  for (int64_t root = count / 2 - 1; root >= 0; --root) SiftDown(frames, root, count);
  // The root is the largest frame left; it moves behind the shrinking heap.
  for (int64_t end = count - 1; end > 0; --end) {
    int64_t swap = frames[0];
    frames[0] = frames[end];
    frames[end] = swap;
    SiftDown(frames, 0, end);
  }
}

}  // namespace

void SortAscending(int64_t* frames, int64_t count, int64_t sorted_count) {
  if (count < 2 || sorted_count >= count) return;
  if (sorted_count < count - 1) {
    HeapSort(frames, count);
    return;
  }
  int64_t last = frames[count - 1];
  int64_t position = LowerBound(frames, count - 1, last);
  // For 10, 20, 30, 15 the position is 1: 30 and 20 each move up one place, then 15 fills the gap.
  for (int64_t i = count - 1; i > position; --i) frames[i] = frames[i - 1];
  frames[position] = last;
}

int64_t LowerBound(const int64_t* frames, int64_t count, int64_t frame) {
  int64_t low = 0;
  int64_t high = count;
  while (low < high) {
    int64_t middle = low + (high - low) / 2;
    if (frames[middle] < frame) {
      low = middle + 1;
    } else {
      // middle stays in reach because it may itself be the answer.
      high = middle;
    }
  }
  return low;
}

int64_t LastAtOrBelow(const int64_t* frames, int64_t count, int64_t frame) {
  const int64_t position = LowerBound(frames, count, frame);
  // In 10, 20, 30, frame 25 has lower bound 2 and gives 1; frame 5 gives 0 - 1 = -1.
  return position < count && frames[position] == frame ? position : position - 1;
}

namespace {

// Position -1 is a valid answer when the list is empty or its first frame lies above.
bool IsLastAtOrBelow(const int64_t* frames, int64_t count, int64_t frame, int64_t position) {
  return position >= -1 && position < count && (position < 0 || frames[position] <= frame) &&
         (position + 1 == count || frames[position + 1] > frame);
}

}  // namespace

int64_t LastAtOrBelowNear(const int64_t* frames, int64_t count, int64_t frame, int64_t hint) {
  if (IsLastAtOrBelow(frames, count, frame, hint)) return hint;
  // The first test keeps hint + 1 from overflowing.
  if (hint < INT64_MAX && IsLastAtOrBelow(frames, count, frame, hint + 1)) return hint + 1;
  return LastAtOrBelow(frames, count, frame);
}

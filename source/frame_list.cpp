/*
 * Collects frames in arrival order and bisects them once a caller asks for a position. Position
 * lookups call Sort first, so they may reorder storage_, while Lowest and Highest scan it and
 * leave the order alone. Whatever changes storage_ must keep sorted_count_ true, or Sort would
 * skip work and the bisection would run on an unordered list. Adding, shifting and removing frames
 * also move revision_ on.
 */
#include "source/frame_list.h"

#include "source/frame_order.h"

FrameList::View FrameList::Ascending() {
  Sort();
  return {storage_.items, storage_.count};
}

int64_t FrameList::Find(int64_t frame) {
  Sort();
  int64_t position = LowerBound(storage_.items, storage_.count, frame);
  return position < storage_.count && storage_.items[position] == frame ? position : -1;
}

int64_t FrameList::LastAtOrBelow(int64_t frame) {
  Sort();
  return ::LastAtOrBelow(storage_.items, storage_.count, frame);
}

int64_t FrameList::LastAtOrBelowNear(int64_t frame, int64_t hint) {
  Sort();
  return ::LastAtOrBelowNear(storage_.items, storage_.count, frame, hint);
}

// A regular pattern is counted from the listed frames in its range alone; a
// random one is walked through beside the listed frames, both ascending,
// only so far: the walk from one end of the 32-bit range to the other would
// take seconds.
int64_t FrameList::CountUnlisted(const FramePattern& pattern, int64_t most) {
  Sort();
  int64_t next = LowerBound(storage_.items, storage_.count, pattern.from);
  if (!pattern.random) {
    int64_t listed = 0;
    for (; next < storage_.count && storage_.items[next] <= pattern.to; ++next) {
      if (pattern.Contains(storage_.items[next])) ++listed;
    }
    // With 5, 10, 25, 30 listed and a pattern 10 to 30 every 10, the loop finds 10 and 30, so 3 -
    // 2 = 1 is unlisted.
    return pattern.Count() - listed;
  }
  int64_t unlisted = 0;
  FramePattern::Walk walk(pattern);
  // The test is <= so that the result can exceed most: with most 2 the walk stops at the third
  // unlisted frame and returns 3.
  for (int64_t frame; unlisted <= most && walk.Next(&frame);) {
    while (next < storage_.count && storage_.items[next] < frame) ++next;
    if (next >= storage_.count || storage_.items[next] != frame) ++unlisted;
  }
  return unlisted;
}

int64_t FrameList::Lowest() const {
  int64_t lowest = storage_.items[0];
  for (int64_t i = 1; i < storage_.count; ++i)
    lowest = storage_.items[i] < lowest ? storage_.items[i] : lowest;
  return lowest;
}

int64_t FrameList::Highest() const {
  int64_t highest = storage_.items[0];
  for (int64_t i = 1; i < storage_.count; ++i)
    highest = storage_.items[i] > highest ? storage_.items[i] : highest;
  return highest;
}

bool FrameList::Add(int64_t frame) {
  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;
  // sorted_count_ stays as it was, which marks the new frame as not yet in place.
  ++revision_;
  return true;
}

bool FrameList::AddAbove(int64_t frame) {
  Sort();
  if (storage_.count > 0 && frame <= storage_.items[storage_.count - 1]) return false;
  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;
  // The frame went above the highest one, so the list is still ascending and the next Sort has
  // nothing to do.
  sorted_count_ = storage_.count;
  ++revision_;
  return true;
}

bool FrameList::AddUnlisted(const FramePattern& pattern) {
  const int64_t listed = storage_.count;
  // CountUnlisted also sorts the list, which the walk below relies on. INT64_MAX keeps it from
  // stopping early, so the room reserved covers every frame to be appended.
  if (!storage_.Reserve(listed + CountUnlisted(pattern, INT64_MAX), __FILE__, __LINE__)) return false;
  // The listed frames are ascending now and the pattern is: one walk through
  // both finds those listed already.
  int64_t next = LowerBound(storage_.items, listed, pattern.from);
  FramePattern::Walk walk(pattern);
  for (int64_t frame; walk.Next(&frame);) {
    while (next < listed && storage_.items[next] < frame) ++next;
    // The bound is listed, not storage_.count, because the frames this loop appends lie behind the
    // old ones.
    if (next < listed && storage_.items[next] == frame) continue;
    storage_.items[storage_.count++] = frame;
  }
  // Frames appended above every listed one leave the whole list ascending.
  if (listed == 0 || (storage_.count > listed && storage_.items[listed] > storage_.items[listed - 1])) {
    // Adding 5, 15, 25 to 10, 20 fails the test, since 5 is below 20; sorted_count_ then stays 2
    // and the next Sort orders the rest.
    sorted_count_ = storage_.count;
  }
  if (storage_.count > listed) ++revision_;
  return true;
}

bool FrameList::ShiftBy(int64_t offset) {
  if (storage_.count == 0 || offset == 0) return false;
  // One offset for all frames keeps their relative order, so sorted_count_ stays true.
  for (int64_t i = 0; i < storage_.count; ++i) storage_.items[i] += offset;
  ++revision_;
  return true;
}

bool FrameList::RemoveAt(int64_t position) {
  Sort();
  if (position < 0 || position >= storage_.count) return false;
  storage_.RemoveAt(position);
  // Sort has just set sorted_count_ to the full count, so it has to shrink along with the list.
  --sorted_count_;
  ++revision_;
  return true;
}

bool FrameList::Clear() {
  bool had_frames = storage_.count > 0;
  storage_.Clear();
  sorted_count_ = 0;
  if (had_frames) ++revision_;
  return had_frames;
}

bool FrameList::Reserve(int64_t count) {
  return storage_.Reserve(count, __FILE__, __LINE__);
}

bool FrameList::CopyFrom(const FrameList& source) {
  Clear();
  if (!storage_.Reserve(source.storage_.count, __FILE__, __LINE__)) return false;
  for (int64_t i = 0; i < source.storage_.count; ++i) storage_.items[i] = source.storage_.items[i];
  storage_.count = source.storage_.count;
  // The frames were copied in source's stored order, so its sorted count holds here too.
  sorted_count_ = source.sorted_count_;
  ++revision_;
  return true;
}

void FrameList::Release() {
  storage_.Release();
  sorted_count_ = 0;
}

void FrameList::Sort() {
  SortAscending(storage_.items, storage_.count, sorted_count_);
  sorted_count_ = storage_.count;
}

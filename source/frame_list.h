// The tag's frame list: distinct frames in host memory. Frames are appended
// as they come and sorted only when a position is asked for, so that a run of
// additions costs no sort each; every position is one in ascending order.
#ifndef KESTROVE_SOURCE_FRAME_LIST_H
#define KESTROVE_SOURCE_FRAME_LIST_H

#include "host/host_array.h"
#include "source/ascending_frames.h"
#include "source/frame_pattern.h"

// Whether value is a frame number: the host's frames are 32-bit.
inline bool IsFrameNumber(int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX;
}

class FrameList {
 public:
  // The frames ascending; valid until the list next changes.
  using View = AscendingFrames;

  int64_t Count() const { return storage_.count; }
  // Changes with every change of the frames, and only then: whoever keeps a
  // conclusion drawn from the list can tell that it may be stale.
  uint64_t Revision() const { return revision_; }
  View Ascending();
  // The position of frame, or -1 when it is not listed.
  int64_t Find(int64_t frame);
  // The position of the last listed frame at or below frame, or -1 when
  // every listed frame lies above it.
  int64_t LastAtOrBelow(int64_t frame);
  // The same, tried first at hint (a position found before) and the next.
  int64_t LastAtOrBelowNear(int64_t frame, int64_t hint);
  // How many frames of pattern are not listed; of a random pattern, drawn
  // only until more than most are found, at most most + 1.
  int64_t CountUnlisted(const FramePattern& pattern, int64_t most);
  // The lowest and the highest listed frame, read without sorting; the list
  // must not be empty.
  int64_t Lowest() const;
  int64_t Highest() const;

  // Appends frame; false (and nothing changed) when the host has no memory
  // for it. The caller keeps the frames distinct.
  bool Add(int64_t frame);
  // Appends frame when it lies above every listed frame, as data saved
  // ascending comes in; false (and nothing changed) when it does not or the
  // host has no memory for it.
  bool AddAbove(int64_t frame);
  // Appends the frames of pattern that are not listed, ascending, with one
  // request for memory: all of them, or none (false) when the host has no
  // memory for them.
  bool AddUnlisted(const FramePattern& pattern);
  // Moves every frame by offset in place, keeping the stored order; false
  // when nothing moved. The caller keeps the frames in range.
  bool ShiftBy(int64_t offset);
  // Removes the frame at position; false when no frame is there.
  bool RemoveAt(int64_t position);
  // Empties the list, keeping its storage; false when it was empty.
  bool Clear();
  // Makes room for count frames in one request, so that a reader asks the
  // host once; false (and nothing changed) when the host has no memory.
  bool Reserve(int64_t count);
  // Takes source's frames as source holds them; false, with this list empty,
  // when the host has no memory for them.
  bool CopyFrom(const FrameList& source);
  // Returns the storage to the host.
  void Release();

 private:
  void Sort();

  host::HostArray<int64_t> storage_;
  // How many leading frames are known ascending: all of them once sorted, so
  // that a frame appended to a sorted list is moved into place instead of
  // sorting everything.
  int64_t sorted_count_ = 0;
  uint64_t revision_ = 0;
};

#endif

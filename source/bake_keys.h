// The keys a bake puts on each visibility track: a start key that holds the
// start state up to the first listed frame, then one key per listed frame
// with the mode the switch rule gives from there. Played from the keys, every
// frame shows the tag's mode.
#ifndef KESTROVE_SOURCE_BAKE_KEYS_H
#define KESTROVE_SOURCE_BAKE_KEYS_H

#include "source/ascending_frames.h"
#include "source/time_value.h"

struct BakeKey {
  TimeValue time;
  int32_t mode;
};

// The key list of ascending, start_hidden and rate, the document's frames per
// second, with every frame moved by offset (a delayed object's); an empty
// list has no keys. Every moved frame must be a frame number. Computed key by
// key, so that it needs no memory of its own; valid while ascending is.
class BakeKeys {
 public:
  BakeKeys(AscendingFrames ascending, int32_t start_hidden, int32_t rate, int64_t offset = 0);

  int64_t Count() const { return ascending_.count > 0 ? start_keys_ + ascending_.count : 0; }
  // The key at index, in time order; index below Count().
  BakeKey At(int64_t index) const;

 private:
  AscendingFrames ascending_;
  int32_t start_hidden_;
  int32_t rate_;
  int64_t offset_;
  // 1 with a start key, 0 without.
  int64_t start_keys_;
};

#endif

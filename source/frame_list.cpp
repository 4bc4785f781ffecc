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
  int64_t position = LowerBound(storage_.items, storage_.count, frame);
  return position < storage_.count && storage_.items[position] == frame ? position : position - 1;
}

bool FrameList::Add(int64_t frame) {
  return storage_.Append(frame, __FILE__, __LINE__);
}

bool FrameList::AddAbove(int64_t frame) {
  Sort();
  if (storage_.count > 0 && frame <= storage_.items[storage_.count - 1]) return false;
  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;
  sortedCount_ = storage_.count;
  return true;
}

bool FrameList::RemoveAt(int64_t position) {
  Sort();
  if (position < 0 || position >= storage_.count) return false;
  storage_.RemoveAt(position);
  --sortedCount_;
  return true;
}

bool FrameList::Clear() {
  bool had_frames = storage_.count > 0;
  storage_.Clear();
  sortedCount_ = 0;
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
  sortedCount_ = source.sortedCount_;
  return true;
}

void FrameList::Release() {
  storage_.Release();
  sortedCount_ = 0;
}

void FrameList::Sort() {
  SortAscending(storage_.items, storage_.count, sortedCount_);
  sortedCount_ = storage_.count;
}

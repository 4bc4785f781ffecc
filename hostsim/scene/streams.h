// The byte stream a tag writes its data to and reads it back from. Every
// value is stored with a type byte, so a read of the wrong type fails; after
// a failed read the stream is damaged and every later read fails too.
#ifndef KESTROVE_HOSTSIM_STREAMS_H
#define KESTROVE_HOSTSIM_STREAMS_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct HostStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  bool writing = true;
  bool damaged = false;

  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  bool ReadInt32(int32_t* value);
  bool ReadInt64(int64_t* value);
  int64_t Remaining() const { return writing ? 0 : static_cast<int64_t>(bytes.size() - position); }
};

#endif

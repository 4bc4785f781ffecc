/*
 * Stores each integer as a type byte followed by the value's bytes, lowest first, whatever the
 * byte order of the machine. The write methods append to bytes; the read methods share Take, which
 * moves position past one whole value at a time. Reads work only once writing is false.
 */
#include "hostsim/scene/streams.h"

namespace {

constexpr uint8_t kInt32Type = 4;
constexpr uint8_t kInt64Type = 8;

void Append(std::vector<uint8_t>& bytes, uint8_t type, uint64_t value, int width) {
  bytes.push_back(type);
  for (int index = 0; index < width; ++index) bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

}  // namespace

void HostStream::WriteInt32(int32_t value) {
  Append(bytes, kInt32Type, static_cast<uint32_t>(value), 4);
}

void HostStream::WriteInt64(int64_t value) {
  Append(bytes, kInt64Type, static_cast<uint64_t>(value), 8);
}

namespace {

bool Take(HostStream& stream, uint8_t type, int width, uint64_t* value) {
  // Room is checked before the type byte is looked at: an Int32 needs 5 bytes left, an Int64 9. A
  // refused read moves neither position nor the caller's value.
  if (stream.writing || stream.damaged ||
      stream.bytes.size() - stream.position < static_cast<size_t>(width) + 1 ||
      stream.bytes[stream.position] != type) {
    stream.damaged = true;
    return false;
  }
  uint64_t read = 0;
  for (int index = 0; index < width; ++index) {
    read |= static_cast<uint64_t>(stream.bytes[stream.position + 1 + index]) << (8 * index);
  }
  stream.position += static_cast<size_t>(width) + 1;
  *value = read;
  return true;
}

}  // namespace

bool HostStream::ReadInt32(int32_t* value) {
  uint64_t read = 0;
  if (!Take(*this, kInt32Type, 4, &read)) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(read));
  return true;
}

bool HostStream::ReadInt64(int64_t* value) {
  uint64_t read = 0;
  if (!Take(*this, kInt64Type, 8, &read)) return false;
  *value = static_cast<int64_t>(read);
  return true;
}

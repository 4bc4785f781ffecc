// A node's private data in the host's document stream.
#ifndef KESTROVE_HOST_STREAM_H
#define KESTROVE_HOST_STREAM_H

#include "host/host_api.h"

namespace host {

inline bool WriteInt32(HostStream* stream, int32_t value) {
  return Tables()->streams->write_int32(stream, value) != 0;
}
inline bool WriteInt64(HostStream* stream, int64_t value) {
  return Tables()->streams->write_int64(stream, value) != 0;
}
inline bool ReadInt32(HostStream* stream, int32_t* value) {
  return Tables()->streams->read_int32(stream, value) != 0;
}
inline bool ReadInt64(HostStream* stream, int64_t* value) {
  return Tables()->streams->read_int64(stream, value) != 0;
}

// Bytes of the node's data still unread.
inline int64_t RemainingBytes(HostStream* stream) {
  return Tables()->streams->remaining(stream);
}

}  // namespace host

#endif

// The host's stream table: the stream of a tag's write or read.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Hands the stream back when it may be used. Null passes through without a breach, so callers must
// test the result before they touch the stream. Any other pointer has to be the stream of the read
// or write now running; one kept from an earlier call is a breach.
HostStream* CheckStream(HostState& state, HostStream* stream, const char* function) {
  if (stream == nullptr || stream == state.active_stream) return stream;
  state.Breach(std::string(function) + ": the stream is not the one of the running read or write");
  return nullptr;
}

int32_t StreamWriteInt32(HostStream* stream, int32_t value) {
  HostState& state = Enter("streams.write_int32");
  // The order matters: writing may be read only once the stream has passed its check, and the
  // fault point is asked last, so only a write that would otherwise go through reaches it.
  if (!CheckStream(state, stream, "streams.write_int32") || !stream->writing ||
      state.Fails(FaultPoint::kStreamWrite))
    return 0;
  stream->WriteInt32(value);
  return 1;
}

int32_t StreamWriteInt64(HostStream* stream, int64_t value) {
  HostState& state = Enter("streams.write_int64");
  if (!CheckStream(state, stream, "streams.write_int64") || !stream->writing ||
      state.Fails(FaultPoint::kStreamWrite))
    return 0;
  stream->WriteInt64(value);
  return 1;
}

// Answers 1 when a value was read. A null target answers 0 before the stream is read, so its
// position does not move.
int32_t StreamReadInt32(HostStream* stream, int32_t* value) {
  HostState& state = Enter("streams.read_int32");
  if (!CheckStream(state, stream, "streams.read_int32") || value == nullptr) return 0;
  return stream->ReadInt32(value) ? 1 : 0;
}

int32_t StreamReadInt64(HostStream* stream, int64_t* value) {
  HostState& state = Enter("streams.read_int64");
  if (!CheckStream(state, stream, "streams.read_int64") || value == nullptr) return 0;
  return stream->ReadInt64(value) ? 1 : 0;
}

// Answers 0 for a null stream or one that fails its check.
int64_t StreamRemaining(HostStream* stream) {
  HostState& state = Enter("streams.remaining");
  if (!CheckStream(state, stream, "streams.remaining")) return 0;
  return stream->Remaining();
}

}  // namespace

const HostStreamTable& StreamTable() {
  // Filled by position, so the functions must stand in the order of the table's fields. The
  // leading size is that of the whole struct.
  static const HostStreamTable table = {sizeof(HostStreamTable), StreamWriteInt32, StreamWriteInt64,
                                        StreamReadInt32,         StreamReadInt64,  StreamRemaining};
  return table;
}

}  // namespace hostsim

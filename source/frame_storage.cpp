#include "source/frame_storage.h"

#include "host/stream.h"
#include "source/console_line.h"
#include "source/new_tag_values.h"

namespace {

// A later format raises the version, so that this one can tell data it
// cannot read from damage.
constexpr int32_t kFrameDataVersion = 1;

}  // namespace

bool WriteFrames(HostStream* stream, FrameList& frames) {
  const AscendingFrames ascending = frames.Ascending();
  if (ascending.count > INT32_MAX || !host::WriteInt32(stream, kFrameDataVersion) ||
      !host::WriteInt32(stream, static_cast<int32_t>(ascending.count))) {
    return false;
  }
  for (int64_t i = 0; i < ascending.count; ++i) {
    if (!host::WriteInt64(stream, ascending.frames[i])) return false;
  }
  return true;
}

bool ReadFrames(HostStream* stream, FrameList& frames) {
  frames.Clear();
  if (host::RemainingBytes(stream) == 0) return true;
  int32_t version;
  if (!host::ReadInt32(stream, &version)) return false;
  if (version != kFrameDataVersion) {
    // Named, so that the user knows a newer plug-in wrote the scene.
    PrintConsoleText(UnknownFrameDataVersion(version, kFrameDataVersion));
    return false;
  }
  int32_t count;
  if (!host::ReadInt32(stream, &count) || count < 0) return false;
  if (static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(int64_t)) > host::RemainingBytes(stream)) {
    return false;
  }
  if (!frames.Reserve(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int64_t frame;
    bool valid = host::ReadInt64(stream, &frame) && IsFrameNumber(frame) && frames.AddAbove(frame);
    if (!valid) {
      frames.Clear();
      return false;
    }
  }
  if (host::RemainingBytes(stream) != 0) {
    frames.Clear();
    return false;
  }
  return true;
}

// The host put the saved container in place of the one the init hook
// filled. A parameter that answers both fallbacks is not there.
void FillMissingParameters(host::Container data) {
  for (const NewTagValue& parameter : kNewTagValuesOfLaterParameters) {
    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN &&
        data.GetInt32(parameter.id, INT32_MAX) == INT32_MAX) {
      data.SetInt32(parameter.id, parameter.value);
    }
  }
}

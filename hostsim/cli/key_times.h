// A key's time as the CLI shows it: exact, as a reduced fraction, with the
// frame it falls on at its document's frame rate.
//   1/5 (frame 5)    1/60 (between frames 0 and 1)
#ifndef KESTROVE_HOSTSIM_CLI_KEY_TIMES_H
#define KESTROVE_HOSTSIM_CLI_KEY_TIMES_H

#include <cstdint>
#include <optional>
#include <string>

#include "hostsim/host_scene.h"

namespace kestrove_cli {

// The frame time falls on at frame_rate; nothing when it falls between two,
// the rate is not positive, or the frame is beyond the 64-bit range (a time
// from a file may be anything a double holds).
std::optional<int64_t> WholeFrameOf(const HostTime& time, int32_t frame_rate);
// The reduced time and its frame; the time alone when it has no frame
// number at that rate.
std::string KeyTimeText(const HostTime& time, int32_t frame_rate);

}  // namespace kestrove_cli

#endif

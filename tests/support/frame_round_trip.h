// What a tag saves, read back by a fresh tag: the public answer to what the
// tag's list is, without a second reader of the saved format.
#ifndef KESTROVE_TESTS_SUPPORT_FRAME_ROUND_TRIP_H
#define KESTROVE_TESTS_SUPPORT_FRAME_ROUND_TRIP_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace kestrove_test {

struct FrameRoundTrip {
  bool written = false;              // the tag's write entry answered true
  bool read = false;                 // and the fresh tag's read entry took its bytes
  bool written_again = false;        // and the fresh tag's write entry answered true
  std::vector<uint8_t> bytes;        // what the tag wrote
  std::vector<uint8_t> bytes_again;  // what the fresh tag wrote after reading them
  std::vector<std::string> labels;   // the fresh tag's drop-down, when asked for
};

// Writes tag, reads the bytes into a fresh tag on an object of a document of
// its own and writes that tag again; with_labels, builds its panel too. The
// scratch document is deleted before the answer returns.
FrameRoundTrip RoundTripOf(hostsim::Host& host, HostNode* tag, bool with_labels);

// The drop-down's labels as the panel of tag shows them.
std::vector<std::string> FrameLabelsOf(hostsim::Host& host, HostNode* tag);

}  // namespace kestrove_test

#endif

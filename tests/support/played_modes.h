// What a play showed of every object: frame by frame, or as text lines that
// compare whole.
#ifndef KESTROVE_TESTS_SUPPORT_PLAYED_MODES_H
#define KESTROVE_TESTS_SUPPORT_PLAYED_MODES_H

#include <string>
#include <vector>

#include "hostsim/host.h"

namespace kestrove_test {

// The timeline frame by frame, from its first run's first frame to its last_frame.
std::vector<hostsim::FrameVisibility> FramesOf(const hostsim::ObjectTimeline& timeline);

// One line per object, "Lamp: 00 01 11 ...", the editor and render mode at
// each frame of the play; sorted by object name.
std::vector<std::string> PlayedModes(const std::vector<hostsim::ObjectTimeline>& timelines);

}  // namespace kestrove_test

#endif

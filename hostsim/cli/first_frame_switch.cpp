#include "hostsim/cli/first_frame_switch.h"

#include <vector>

#include "hostsim/cli/frame_entries.h"

namespace kestrove_cli {

namespace {

// A key switches at frame when its time times the rate is the frame, exactly,
// and it changes the value of the key before it: a bake's start key only
// holds the start state.
bool HasSwitchingKeyAt(const std::vector<hostsim::TrackView>& tracks, int32_t frame, int32_t rate) {
  for (const hostsim::TrackView& track : tracks) {
    for (size_t index = 1; index < track.keys.size(); ++index) {
      const hostsim::KeyView& key = track.keys[index];
      if (key.value != track.keys[index - 1].value &&
          key.time.numerator * rate == static_cast<double>(frame) * key.time.denominator)
        return true;
    }
  }
  return false;
}

}  // namespace

bool IsSwitchFrame(ScriptSession& session, HostNode* document, int32_t frame) {
  hostsim::Host& host = session.host();
  const int32_t rate = host.FrameRate(document);
  bool listed = false;
  for (HostNode* object : host.Objects(document)) {
    if (HasSwitchingKeyAt(host.Tracks(object), frame, rate)) listed = true;
    for (HostNode* tag : host.Tags(object)) {
      std::vector<ListedFrame> frames;
      if (ReadListedFrames(session, tag, &frames)) continue;
      for (const ListedFrame& listed_frame : frames) listed = listed || listed_frame.frame == frame;
    }
  }
  return listed;
}

}  // namespace kestrove_cli

/*
 * Saves a tag through the host, loads the bytes into a fresh tag in a scratch document and saves
 * that one too, so that a test can compare both results.
 */
#include "tests/support/frame_round_trip.h"

#include "res/description/kestrove.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {

FrameRoundTrip RoundTripOf(hostsim::Host& host, HostNode* tag, bool with_labels) {
  FrameRoundTrip trip;
  trip.written = host.WriteTag(tag, &trip.bytes) == HOST_ANSWER_TRUE;
  if (!trip.written) return trip;
  HostNode* scratch = host.CreateDocument("Round trip");
  HostNode* fresh = host.CreateTag(host.CreateObject(scratch, "Reader"), KESTROVE_PLUGIN_ID);
  // Without a fresh tag, read and written_again stay false.
  if (fresh != nullptr) {
    trip.read = host.ReadTag(fresh, trip.bytes) == HOST_ANSWER_TRUE;
    // Short-circuiting means written_again can be true only when read is.
    trip.written_again = trip.read && host.WriteTag(fresh, &trip.bytes_again) == HOST_ANSWER_TRUE;
    if (trip.read && with_labels) trip.labels = FrameLabelsOf(host, fresh);
  }
  host.DeleteNode(scratch);
  return trip;
}

std::vector<std::string> FrameLabelsOf(hostsim::Host& host, HostNode* tag) {
  std::vector<std::string> labels;
  for (const hostsim::PanelParameter& parameter : host.BuildPanel(tag).parameters) {
    // Other parameters are skipped, so a panel without the list gives an empty result.
    if (parameter.id != KESTROVE_FRAME_LIST) continue;
    for (const hostsim::CycleEntry& entry : parameter.entries) labels.push_back(entry.label);
  }
  return labels;
}

}  // namespace kestrove_test

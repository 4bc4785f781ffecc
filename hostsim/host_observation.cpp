/*
 * Hands out the effect log, fault points and allocator by reference into the shared HostState, so
 * a caller keeps seeing later changes, while the object tally and the breach answer are worked out
 * afresh at each call.
 */
#include "hostsim/host_observation.h"

#include "hostsim/abi/host_state.h"

namespace hostsim {

const EffectLog& HostObservation::effects() const {
  return state_.effects;
}

EffectLog& HostObservation::effects() {
  return state_.effects;
}

FaultPoints& HostObservation::faults() {
  return state_.faults;
}

bool HostObservation::Fails(FaultPoint point) {
  return state_.Fails(point);
}

const TaggedAllocator& HostObservation::allocator() const {
  return state_.allocator;
}

PluginObjectCounts HostObservation::LivePluginObjects() const {
  const auto made = [](const auto& object) { return object.made_for_plugin; };
  PluginObjectCounts counts;
  counts.strings = state_.strings.CountIf(made);
  counts.filenames = state_.filenames.CountIf(made);
  counts.values = state_.values.CountIf(made);
  counts.param_ids = state_.param_ids.CountIf(made);
  // Bitmaps and resources are counted whole, with no made_for_plugin test. The four kinds above
  // count only the objects that carry that flag.
  counts.bitmaps = state_.bitmaps.CountIf([](const HostBitmap&) { return true; });
  counts.resources = state_.resources.CountIf([](const HostResource&) { return true; });
  return counts;
}

size_t HostObservation::LiveTagInstances() const {
  return state_.live_instances;
}

bool HostObservation::HasBreach() const {
  return state_.effects.Count<Breach>() > 0;
}

}  // namespace hostsim

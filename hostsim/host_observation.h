// The stand-in host's facade, what it observed: the effects it recorded, its
// fault points, its allocator, and what the plug-in made and still holds.
#ifndef KESTROVE_HOSTSIM_HOST_OBSERVATION_H
#define KESTROVE_HOSTSIM_HOST_OBSERVATION_H

#include <cstddef>

#include "hostsim/oracle/allocator.h"
#include "hostsim/oracle/effects.h"
#include "hostsim/oracle/fault_points.h"

namespace hostsim {

struct HostState;

// Host objects the plug-in made through the tables and has not destroyed.
struct PluginObjectCounts {
  size_t strings = 0;
  size_t filenames = 0;
  size_t values = 0;
  size_t param_ids = 0;
  size_t bitmaps = 0;
  size_t resources = 0;
  size_t Total() const { return strings + filenames + values + param_ids + bitmaps + resources; }
};

class HostObservation {
 public:
  HostObservation(const HostObservation&) = delete;
  HostObservation& operator=(const HostObservation&) = delete;

  const EffectLog& effects() const;
  EffectLog& effects();
  FaultPoints& faults();
  // Counts a call of point and records its failure as the host's own calls
  // do: for work done on the host's behalf, such as numbering a loaded
  // document's names.
  bool Fails(FaultPoint point);
  const TaggedAllocator& allocator() const;
  PluginObjectCounts LivePluginObjects() const;
  size_t LiveTagInstances() const;
  bool HasBreach() const;

 protected:
  explicit HostObservation(HostState& state) : state_(state) {}
  ~HostObservation() = default;

 private:
  HostState& state_;
};

}  // namespace hostsim

#endif

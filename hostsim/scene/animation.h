// Animation curves and keys. A track (a node, see scene.h) holds one curve;
// the curve holds integer keys in time order.
#ifndef KESTROVE_HOSTSIM_ANIMATION_H
#define KESTROVE_HOSTSIM_ANIMATION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/live_registry.h"

struct HostKey : hostsim::Tracked<HostKey> {
  HostTime time{0, 1};
  int32_t value = 0;
  bool has_value = false;
  HostCurve* curve = nullptr;
};

struct HostCurve : hostsim::Tracked<HostCurve> {
  HostNode* track = nullptr;
  // Ascending in time; keys at equal times in the order they were added.
  std::vector<std::unique_ptr<HostKey>> keys;
};

namespace hostsim {

// Inserts a key at time after every key at or before that time.
HostKey& AddKey(HostCurve& curve, const HostTime& time);
bool CurveHoldsKey(const HostCurve& curve, const HostKey* key);
// The integer the curve gives at time: the last key (by time, then by order of
// adding) at or before time; before the first key, the first key's. Only keys
// with a value count. Nothing when no key has a value.
std::optional<int32_t> AnimatedValueAt(const HostCurve& curve, const HostTime& time);

}  // namespace hostsim

#endif

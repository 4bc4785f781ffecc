/*
 * Keeps a curve's keys in order of time and reads from them the value that holds at a given time,
 * without interpolation.
 */
#include "hostsim/animation.h"

#include <algorithm>

#include "hostsim/rational_time.h"

namespace hostsim {

HostKey& AddKey(HostCurve& curve, const HostTime& time) {
  auto key = std::make_unique<HostKey>();
  key->time = time;
  key->curve = &curve;
  HostKey& added = *key;
  // A new key goes after those of equal time, so keys at one time stay in the order they were
  // added.
  const auto position = std::upper_bound(
      curve.keys.begin(), curve.keys.end(), time,
      [](const HostTime& t, const std::unique_ptr<HostKey>& k) { return CompareTimes(t, k->time) < 0; });
  curve.keys.insert(position, std::move(key));
  return added;
}

bool CurveHoldsKey(const HostCurve& curve, const HostKey* key) {
  return std::any_of(curve.keys.begin(), curve.keys.end(),
                     [key](const std::unique_ptr<HostKey>& k) { return k.get() == key; });
}

std::optional<int32_t> AnimatedValueAt(const HostCurve& curve, const HostTime& time) {
  std::optional<int32_t> first;
  std::optional<int32_t> in_force;
  const HostTime* first_time = nullptr;
  for (const std::unique_ptr<HostKey>& key : curve.keys) {
    if (!key->has_value) continue;
    if (first_time == nullptr || CompareTimes(key->time, *first_time) == 0) {
      // The last added of the earliest keys is the one before the first key.
      first_time = &key->time;
      first = key->value;
    }
    if (CompareTimes(key->time, time) <= 0) in_force = key->value;
  }
  // With 1 at time 5 and 0 at time 10, time 7 gives 1, time 10 gives 0, and time 2, before both,
  // gives 1.
  return in_force ? in_force : first;
}

}  // namespace hostsim

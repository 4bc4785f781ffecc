#include "hostsim/scene/animation.h"

#include <algorithm>

#include "hostsim/scene/rational_time.h"

namespace hostsim {

HostKey& AddKey(HostCurve& curve, const HostTime& time) {
  auto key = std::make_unique<HostKey>();
  key->time = time;
  key->curve = &curve;
  HostKey& added = *key;
  // Keys mostly come in time order (a bake, a copy, a load): those go at the
  // end without a search. A key at the time of the last one goes after it,
  // as the search would put it.
  if (curve.keys.empty() || CompareTimes(time, curve.keys.back()->time) >= 0) {
    curve.keys.push_back(std::move(key));
    return added;
  }
  const auto position = std::upper_bound(
      curve.keys.begin(), curve.keys.end(), time,
      [](const HostTime& t, const std::unique_ptr<HostKey>& k) { return CompareTimes(t, k->time) < 0; });
  curve.keys.insert(position, std::move(key));
  return added;
}

// A key lives exactly as long as the curve it was added to holds it.
bool CurveHoldsKey(const HostCurve& curve, const HostKey* key) {
  return key->curve == &curve;
}

// The keys are in time order, so a bisection finds where time falls; only the
// rare key without a value makes the search step past it.
std::optional<int32_t> AnimatedValueAt(const HostCurve& curve, const HostTime& time) {
  const auto& keys = curve.keys;
  const auto after = std::upper_bound(
      keys.begin(), keys.end(), time,
      [](const HostTime& t, const std::unique_ptr<HostKey>& k) { return CompareTimes(t, k->time) < 0; });
  for (auto key = after; key != keys.begin();) {
    --key;
    if ((*key)->has_value) return (*key)->value;
  }
  // No key at or before time has a value: the earliest keys with one count,
  // the last added of them.
  auto first =
      std::find_if(after, keys.end(), [](const std::unique_ptr<HostKey>& key) { return key->has_value; });
  if (first == keys.end()) return std::nullopt;
  int32_t value = (*first)->value;
  for (auto key = first + 1; key != keys.end() && CompareTimes((*key)->time, (*first)->time) == 0; ++key) {
    if ((*key)->has_value) value = (*key)->value;
  }
  return value;
}

}  // namespace hostsim

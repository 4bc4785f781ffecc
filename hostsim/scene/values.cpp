/*
 * Builds parameter ids and compares them from the first level down.
 */
#include "hostsim/scene/values.h"

namespace hostsim {

HostParamId OneLevelId(int32_t id, int32_t data_type, int32_t creator) {
  HostParamId param_id;
  param_id.levels.push_back(HostParamLevel{id, data_type, creator});
  return param_id;
}

int32_t FirstLevelId(const HostParamId& id) {
  return id.levels.empty() ? 0 : id.levels.front().id;
}

// An empty prefix matches every id, and a prefix longer than the id matches none. Only data_type
// and creator have the 0 wildcard: levels {5, 0, 0} and {5, 4, 9} match, {0, 4, 9} and {5, 4, 9}
// do not.
bool IsPrefix(const HostParamId& prefix, const HostParamId& id) {
  if (prefix.levels.size() > id.levels.size()) return false;
  const auto matches = [](int32_t a, int32_t b) { return a == 0 || b == 0 || a == b; };
  for (size_t index = 0; index < prefix.levels.size(); ++index) {
    const HostParamLevel& p = prefix.levels[index];
    const HostParamLevel& l = id.levels[index];
    if (p.id != l.id || !matches(p.data_type, l.data_type) || !matches(p.creator, l.creator)) return false;
  }
  return true;
}

}  // namespace hostsim

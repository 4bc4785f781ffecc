// Host values (what get/set parameter carry) and parameter ids.
#ifndef KESTROVE_HOSTSIM_VALUES_H
#define KESTROVE_HOSTSIM_VALUES_H

#include <cstdint>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/datum.h"

struct HostValue {
  hostsim::Datum datum;
  bool made_for_plugin = false;
};

struct HostParamLevel {
  int32_t id = 0;
  int32_t data_type = 0;
  int32_t creator = 0;
};

struct HostParamId {
  std::vector<HostParamLevel> levels;
  bool made_for_plugin = false;
};

namespace hostsim {

HostParamId OneLevelId(int32_t id, int32_t data_type = 0, int32_t creator = 0);
// The id of the first level, or 0 for an id without levels.
int32_t FirstLevelId(const HostParamId& id);
// Level by level; a data type or creator of 0 on either side matches any.
bool IsPrefix(const HostParamId& prefix, const HostParamId& id);

}  // namespace hostsim

#endif

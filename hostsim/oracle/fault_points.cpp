/*
 * Keeps, for each named point, a running count of calls and an arming, and decides in Hit whether
 * the current call fails. A point's enum value indexes both its name and its state.
 */
#include "hostsim/oracle/fault_points.h"

namespace hostsim {

namespace {

// Must follow the enum's order, since a point's value is its index here. A name left out still
// compiles and leaves the last one empty.
constexpr std::array<std::string_view, kFaultPointCount> kNames = {
    "allocation",           "string_create",     "string_append",
    "filename_create",      "value_create",      "param_id_create",
    "sub_container",        "custom_data",       "library_find",
    "bitmap_create",        "bitmap_load",       "resource_load",
    "description_register", "description_load",  "description_settings",
    "description_entries",  "parameter_get",     "parameter_set",
    "document_time_read",   "frame_rate_read",   "track_allocate",
    "track_curve",          "key_add",           "key_value",
    "tag_object",           "register_plugin",   "stream_write",
    "include_list",         "reference_resolve", "file_write",
    "host_memory",
};

}  // namespace

std::string_view FaultPointName(FaultPoint point) {
  return kNames[static_cast<size_t>(point)];
}

std::optional<FaultPoint> FaultPointFromName(std::string_view name) {
  for (int index = 0; index < kFaultPointCount; ++index) {
    if (kNames[index] == name) return static_cast<FaultPoint>(index);
  }
  return std::nullopt;
}

void FaultPoints::Arm(FaultPoint point, int64_t nth, bool and_later) {
  PointState& s = state(point);
  // An nth of 0 or less disarms, which is how Disarm works.
  s.armed_nth = nth > 0 ? nth : 0;
  s.and_later = and_later;
  s.calls_since_armed = 0;
}

void FaultPoints::Disarm(FaultPoint point) {
  Arm(point, 0);
}

void FaultPoints::DisarmAll() {
  for (int index = 0; index < kFaultPointCount; ++index) Disarm(static_cast<FaultPoint>(index));
}

bool FaultPoints::Hit(FaultPoint point) {
  PointState& s = state(point);
  ++s.calls;
  if (s.armed_nth == 0) return false;
  ++s.calls_since_armed;
  // Armed with nth 3, calls 1 and 2 pass and 3 fails; call 4 passes, or fails too with and_later.
  const bool fails = s.and_later ? s.calls_since_armed >= s.armed_nth : s.calls_since_armed == s.armed_nth;
  if (fails) ++s.failures;
  return fails;
}

void FaultPoints::ResetCounters() {
  for (PointState& s : points_) {
    s.calls = 0;
    s.failures = 0;
    // A single failure already spent comes due again at the nth call from here.
    s.calls_since_armed = 0;
  }
}

}  // namespace hostsim

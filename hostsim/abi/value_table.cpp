// The host's value table.
#include "hostsim/abi/host_tables.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Both create entries end here, so a kValueCreate fault can hit either, and it strikes before
// anything is allocated. state.values takes ownership; the plug-in holds only a pointer.
HostValue* NewValue(HostState& state, Datum datum) {
  if (state.Fails(FaultPoint::kValueCreate)) return nullptr;
  auto value = std::make_unique<HostValue>();
  value->datum = std::move(datum);
  value->made_for_plugin = true;
  return state.values.Add(std::move(value));
}

HostValue* ValueCreate() {
  return NewValue(Enter("values.create"), {});
}

HostValue* ValueCreateInt32(int32_t value) {
  return NewValue(Enter("values.create_int32"), value);
}

// Nothing is converted: a value of another type reads as 0, just like a stored 0.
int32_t ValueGetInt32(const HostValue* value) {
  HostState& state = Enter("values.get_int32");
  if (!CheckValue(state, value, "values.get_int32")) return 0;
  const auto* held = std::get_if<int32_t>(&value->datum);
  return held != nullptr ? *held : 0;
}

// The answer points into the value itself, so it must not be used after the value is destroyed.
// The fallback is static and outlives the call.
const HostTime* ValueGetTime(const HostValue* value) {
  static const HostTime kNoTime{0, 1};
  HostState& state = Enter("values.get_time");
  if (!CheckValue(state, value, "values.get_time")) return &kNoTime;
  const auto* held = std::get_if<HostTime>(&value->datum);
  return held != nullptr ? held : &kNoTime;
}

void ValueDestroy(HostValue* value) {
  HostState& state = Enter("values.destroy");
  DestroyMadeForPlugin(state, state.values, value, "values.destroy");
}

}  // namespace

// The initialisers are positional and must follow the field order of HostValueTable.
const HostValueTable& ValueTable() {
  static const HostValueTable table = {sizeof(HostValueTable), ValueCreate,  ValueCreateInt32,
                                       ValueGetInt32,          ValueGetTime, ValueDestroy};
  return table;
}

}  // namespace hostsim

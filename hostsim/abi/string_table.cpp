// The host's string table.
#include "hostsim/abi/string_table.h"

#include <string>

#include "hostsim/abi/host_tables.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

// The host's state owns the string, and the pointer is lent until it is destroyed. Without
// made_for_plugin, StringDestroy would take it for the host's own and report a breach.
HostString* NewString(HostState& state, std::string text) {
  if (state.Fails(FaultPoint::kStringCreate)) return nullptr;
  auto string = std::make_unique<HostString>();
  string->utf8 = std::move(text);
  string->made_for_plugin = true;
  return state.strings.Add(std::move(string));
}

namespace {

HostString* StringCreate(const char* utf8) {
  HostState& state = Enter("strings.create");
  if (utf8 == nullptr) {
    state.Breach("strings.create: null text");
    return nullptr;
  }
  return NewString(state, utf8);
}

// May answer null like the other creating functions, as the fault point is asked in NewString.
HostString* StringFromInt64(int64_t value) {
  return NewString(Enter("strings.from_int64"), IntegerText(value));
}

// Answers 0 with the string unchanged when either handle fails its check or the fault point fires.
int32_t StringAppend(HostString* string, const HostString* tail) {
  HostState& state = Enter("strings.append");
  if (!CheckString(state, string, "strings.append") || !CheckString(state, tail, "strings.append")) return 0;
  if (state.Fails(FaultPoint::kStringAppend)) return 0;
  // Both handles may be the same string. The copy fixes the text to add before the string grows:
  // "ab" appended to itself gives "abab".
  const std::string appended = tail->utf8;
  string->utf8 += appended;
  return 1;
}

// Null is ignored.
void StringDestroy(HostString* string) {
  HostState& state = Enter("strings.destroy");
  DestroyMadeForPlugin(state, state.strings, string, "strings.destroy");
}

}  // namespace

const HostStringTable& StringTable() {
  static const HostStringTable table = {sizeof(HostStringTable), StringCreate, StringFromInt64, StringAppend,
                                        StringDestroy};
  return table;
}

}  // namespace hostsim

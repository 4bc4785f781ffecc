// The host's diagnostics table: a critical message is an effect.
#include "hostsim/abi/host_tables.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

void DiagnosticsCritical(const char* text, const char* file, int32_t line) {
  HostState& state = Enter("diagnostics.critical");
  state.effects.Record(Critical{text != nullptr ? text : "", file != nullptr ? file : "", line});
}

}  // namespace

const HostDiagnosticsTable& DiagnosticsTable() {
  static const HostDiagnosticsTable table = {sizeof(HostDiagnosticsTable), DiagnosticsCritical};
  return table;
}

}  // namespace hostsim

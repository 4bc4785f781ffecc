// The host's console table: each line printed is an effect.
#include "hostsim/abi/host_tables.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

void ConsolePrintLine(const HostString* line) {
  HostState& state = Enter("console.print_line");
  if (!CheckString(state, line, "console.print_line")) return;
  state.effects.Record(ConsoleLine{line->utf8});
}

}  // namespace

const HostConsoleTable& ConsoleTable() {
  static const HostConsoleTable table = {sizeof(HostConsoleTable), ConsolePrintLine};
  return table;
}

}  // namespace hostsim

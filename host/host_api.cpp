#include "host/host_api.h"

namespace host {

namespace {
// One copy per process: the plug-in serves one host.
const HostTables* keptTables = nullptr;
}  // namespace

const HostTables* Tables() {
  return keptTables;
}

void KeepTables(const HostTables* tables) {
  keptTables = tables;
}

}  // namespace host

#include "host/host_api.h"

namespace host {

namespace {
// One copy per process: the plug-in serves one host.
const HostTables* kept_tables = nullptr;
}  // namespace

const HostTables* Tables() {
  return kept_tables;
}

void KeepTables(const HostTables* tables) {
  kept_tables = tables;
}

namespace {
// A null table counts as too short, and a longer one passes.
template <class Table>
bool LongEnough(const Table* table) {
  return table && table->size >= sizeof(Table);
}
}  // namespace

bool TablesLongEnough(const HostTables& tables) {
  // The block's own size comes first: a shorter block might end before the pointers read next.
  return tables.size >= static_cast<int32_t>(sizeof(HostTables)) && LongEnough(tables.memory) &&
         LongEnough(tables.strings) && LongEnough(tables.filenames) && LongEnough(tables.console) &&
         LongEnough(tables.diagnostics) && LongEnough(tables.containers) && LongEnough(tables.nodes) &&
         LongEnough(tables.values) && LongEnough(tables.libraries) && LongEnough(tables.bitmaps) &&
         LongEnough(tables.resources) && LongEnough(tables.registry) && LongEnough(tables.animation) &&
         LongEnough(tables.streams);
}

}  // namespace host

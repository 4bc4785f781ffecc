/*
 * Builds the block of table pointers in place. Fill points it at the shared static tables, then
 * Shorten swaps at most one of them for a copy that states a size one pointer smaller. Shorten has
 * to come last, since it copies the table the block points at by then.
 */
#include "hostsim/abi/host_tables.h"

#include <new>
#include <string>

namespace hostsim {

namespace {

// One table of the block, copied to storage with its size one pointer short.
template <class Table>
const Table* Shortened(const Table* table, TableBlock::ShortTableStorage& storage) {
  static_assert(sizeof(Table) <= sizeof(storage.bytes), "storage holds the largest table");
  // The static table is const and shared by every block, so only a copy may state another size.
  // The last member is still in the copy: with 8-byte pointers, a table of 32 bytes then says 24.
  auto* copy = new (storage.bytes) Table(*table);
  copy->size -= sizeof(void*);
  return copy;
}

}  // namespace

TableBlock::TableBlock(int32_t version, const std::string& short_table) {
  Fill(version, short_table);
}

// Sets every pointer and both leading words again, so a table shortened by an earlier call is
// whole unless it is named once more.
void TableBlock::Fill(int32_t version, const std::string& short_table) {
  block_.version = version;
  block_.size = static_cast<int32_t>(sizeof(HostTables));
  block_.memory = &MemoryTable();
  block_.strings = &StringTable();
  block_.filenames = &FilenameTable();
  block_.console = &ConsoleTable();
  block_.diagnostics = &DiagnosticsTable();
  block_.containers = &ContainerTable();
  block_.nodes = &NodeTable();
  block_.values = &ValueTable();
  block_.libraries = &LibraryTable();
  block_.bitmaps = &BitmapTable();
  block_.resources = &ResourceTable();
  block_.registry = &RegistryTable();
  block_.animation = &AnimationTable();
  block_.streams = &StreamTable();
  Shorten(short_table);
}

void TableBlock::Shorten(const std::string& table) {
  ShortTableStorage& s = storage_;
  // A name matches one line at most, so one storage is enough. A name that matches none leaves
  // every table whole.
  if (table == "block") block_.size -= static_cast<int32_t>(sizeof(void*));
  if (table == "memory") block_.memory = Shortened(block_.memory, s);
  if (table == "strings") block_.strings = Shortened(block_.strings, s);
  if (table == "filenames") block_.filenames = Shortened(block_.filenames, s);
  if (table == "console") block_.console = Shortened(block_.console, s);
  if (table == "diagnostics") block_.diagnostics = Shortened(block_.diagnostics, s);
  if (table == "containers") block_.containers = Shortened(block_.containers, s);
  if (table == "nodes") block_.nodes = Shortened(block_.nodes, s);
  if (table == "values") block_.values = Shortened(block_.values, s);
  if (table == "libraries") block_.libraries = Shortened(block_.libraries, s);
  if (table == "bitmaps") block_.bitmaps = Shortened(block_.bitmaps, s);
  if (table == "resources") block_.resources = Shortened(block_.resources, s);
  if (table == "registry") block_.registry = Shortened(block_.registry, s);
  if (table == "animation") block_.animation = Shortened(block_.animation, s);
  if (table == "streams") block_.streams = Shortened(block_.streams, s);
}

}  // namespace hostsim

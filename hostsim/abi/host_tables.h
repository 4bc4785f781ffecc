// The host's C function tables. Each function is a static one that finds the
// live host through CurrentHostState(), checks the handles it is given (a
// null one gets the failure answer; a dead or foreign one is also a breach),
// passes its fault point and does the work.
#ifndef KESTROVE_HOSTSIM_HOST_TABLES_H
#define KESTROVE_HOSTSIM_HOST_TABLES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/abi/tables.h"

namespace hostsim {

// The block handed over at load, with version as its first word and every
// table whole, or with the one named by short_table ("block" for the block
// itself, or a member of HostTables such as "nodes") one pointer shorter than
// it is, as a host with one member fewer would hand it over.
class TableBlock {
 public:
  explicit TableBlock(int32_t version = HOST_API_VERSION, const std::string& short_table = "");
  TableBlock(const TableBlock&) = delete;
  TableBlock& operator=(const TableBlock&) = delete;
  // Fills the block anew in place: a plug-in keeps the address it got at its
  // first load.
  void Fill(int32_t version, const std::string& short_table);
  HostTables* block() { return &block_; }

  struct ShortTableStorage {
    alignas(alignof(std::max_align_t)) unsigned char bytes[128];
  };

 private:
  void Shorten(const std::string& table);

  HostTables block_{};
  ShortTableStorage storage_{};
};

// The tables, one each, each defined in the file named after it
// (memory_table.cpp for MemoryTable, ..., include_list_library.cpp).
const HostMemoryTable& MemoryTable();
const HostStringTable& StringTable();
const HostFilenameTable& FilenameTable();
const HostConsoleTable& ConsoleTable();
const HostDiagnosticsTable& DiagnosticsTable();
const HostContainerTable& ContainerTable();
const HostNodeTable& NodeTable();
const HostValueTable& ValueTable();
const HostLibraryTable& LibraryTable();
const HostBitmapTable& BitmapTable();
const HostResourceTable& ResourceTable();
const HostRegistryTable& RegistryTable();
const HostAnimationTable& AnimationTable();
const HostStreamTable& StreamTable();
const HostDescriptionLibrary& DescriptionLibraryTable();
const HostIncludeListLibrary& IncludeListLibraryTable();

}  // namespace hostsim

#endif

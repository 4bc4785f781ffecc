// The host's library table: the description and include-list libraries, as the options offer them.
#include "hostsim/abi/host_tables.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

const void* LibraryFind(int32_t library_id, int32_t table_size) {
  HostState& state = Enter("libraries.find");
  // A negative size is refused before the cast, which would turn -1 into the largest size_t.
  if (state.Fails(FaultPoint::kLibraryFind) || table_size < 0) return nullptr;
  const auto size = static_cast<size_t>(table_size);
  // The caller passes the size of the table it knows. If the host's is 32 bytes, a request for 24
  // or 32 gets it and one for 40 gets null, so the caller never reads past the end.
  if (library_id == HOST_LIBRARY_DESCRIPTIONS && state.options.provide_description_library &&
      size <= DescriptionLibraryTable().size) {
    return &DescriptionLibraryTable();
  }
  if (library_id == HOST_LIBRARY_INCLUDE_LISTS && state.options.provide_include_list_library &&
      size <= IncludeListLibraryTable().size) {
    return &IncludeListLibraryTable();
  }
  return nullptr;
}

}  // namespace

const HostLibraryTable& LibraryTable() {
  static const HostLibraryTable table = {sizeof(HostLibraryTable), LibraryFind};
  return table;
}

}  // namespace hostsim

// What a host run is configured with; the CLI maps its flags onto these.
#ifndef KESTROVE_HOSTSIM_HOST_OPTIONS_H
#define KESTROVE_HOSTSIM_HOST_OPTIONS_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/abi/tables.h"

namespace hostsim {

struct HostOptions {
  // The first word of the table block handed over at load.
  int32_t interface_version = HOST_API_VERSION;
  // The table of the block handed over one pointer short, as a host with one
  // member fewer would ("block", or a member of the block such as "nodes");
  // empty: every table whole.
  std::string short_table;
  // Load passes the library's path as p3; false passes null.
  bool pass_library_path = true;
  // Library find answers null for a withheld library.
  bool provide_description_library = true;
  bool provide_include_list_library = true;
  // Every plug-in registration is answered 0.
  bool refuse_registrations = false;
  // A Mach-O plug-in's query of its process record finds the traced flag
  // set, as under a debugger.
  bool debugger_attached = false;
  // The plug-in library's writable data is read-only outside calls of its
  // entry point, so a hook that writes a global stops the host at once;
  // false leaves it writable, for debugging such a hook. Read as the
  // library opens.
  bool protect_global_data = true;
  // A Mach-O library is loaded only when its code signature holds and every
  // page matches it; true lets an unsigned one load (for the loader's own
  // tests). A signed one is checked all the same.
  bool allow_unsigned_library = false;
  // The cdhash (64 hex digits) a Mach-O library's signature must have, as
  // the deliverable build records it; empty: any valid signature.
  std::string code_directory_hash;
  // What filenames.startup_folder answers; empty: the working folder when the host starts.
  std::filesystem::path startup_folder;
};

}  // namespace hostsim

#endif

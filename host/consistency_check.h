// The layer's checks of its own invariants. A failed check records a critical
// "Stop" entry with its source position in the host's diagnostic channel,
// which prints nothing, and breaks into a debugger only when one was attached
// at load. Without a debugger it never stops the program.
#ifndef KESTROVE_HOST_CONSISTENCY_CHECK_H
#define KESTROVE_HOST_CONSISTENCY_CHECK_H

#include "host/host_api.h"

namespace host {

// Asks the system once, at load, whether a debugger is attached.
void NoteDebuggerAtLoad();

void FailCheck(const char* file, int32_t line);

}  // namespace host

#define HOST_CHECK(condition)                                \
  do {                                                       \
    if (!(condition)) ::host::FailCheck(__FILE__, __LINE__); \
  } while (0)

#endif

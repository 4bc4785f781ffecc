/* Compiled as C11 with warnings as errors: every boundary header is plain C,
 * and its layout checks hold for a C compiler too. */
#include "host/abi/entry_point.h"
#include "host/abi/ids.h"
#include "host/abi/tables.h"
#include "host/abi/tag_record.h"

HOST_ABI_ASSERT(sizeof(HostEntryPoint) == sizeof(void*), "the entry point is a plain function pointer");

/* A check of a deliverable names the record size and interface version its
 * host expects; the boundary must give exactly those. */
#ifdef KESTROVE_EXPECTED_RECORD_SIZE
HOST_ABI_ASSERT(sizeof(HostTagRecord) == KESTROVE_EXPECTED_RECORD_SIZE,
                "the host's registration record size");
HOST_ABI_ASSERT(HOST_API_VERSION == KESTROVE_EXPECTED_API_VERSION, "the host's interface version");
#endif

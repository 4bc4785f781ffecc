/* Compiled as C11 with warnings as errors: every boundary header is plain C,
 * and its layout checks hold for a C compiler too. */
#include "host/abi/entry_point.h"
#include "host/abi/ids.h"
#include "host/abi/tables.h"
#include "host/abi/tag_record.h"

HOST_ABI_ASSERT(sizeof(HostEntryPoint) == sizeof(void*), "the entry point is a plain function pointer");

/* The boundary: the library's one export, c4d_main.
 *
 * The host calls it from one thread at a time, never while a hook runs (see
 * ids.h). */
#ifndef KESTROVE_HOST_ABI_ENTRY_POINT_H
#define KESTROVE_HOST_ABI_ENTRY_POINT_H

#include "host/abi/ids.h"

#ifdef __cplusplus
extern "C" {
#endif

enum HostEntryAction {
  HOST_ACTION_LOAD = 1,
  HOST_ACTION_START = 2,
  HOST_ACTION_END = 3,
  HOST_ACTION_QUERY = 4,
  HOST_ACTION_PLUGIN_MESSAGE = 6
};

enum HostEntryAnswer {
  HOST_ANSWER_TRUE = 1,
  HOST_ANSWER_FALSE = 0,
  HOST_ANSWER_UNKNOWN = -1,
  /* A load the plug-in will not serve: the host calls it no more. */
  HOST_ANSWER_REFUSED = -3,
  HOST_ANSWER_QUERY = 5
};

/* The ids of the plug-in message action. */
enum HostPluginMessage { HOST_PLUGIN_MESSAGE_NONE = 0, HOST_PLUGIN_MESSAGE_LOAD_RESOURCE = 1 };

/* p1..p3 by action:
 *   load: p1 the HostTables block (tables.h), which lives until the end that
 *     balances the load; p3 the library's own path (const HostFilename*),
 *     valid during the call only, or null. The plug-in answers
 *     HOST_ANSWER_REFUSED for a version or a table size below what it needs,
 *     and for a null path;
 *   plug-in message: p1 the message id (as an integer), p2 its data;
 *   start, end, query: no arguments.
 * Unused arguments are null. */
typedef int32_t (*HostEntryPoint)(int32_t action, void* p1, void* p2, void* p3);

#ifdef __cplusplus
}
#endif

#endif

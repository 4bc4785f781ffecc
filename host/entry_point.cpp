// The library's one export and the layer's per-library state.
#include "host/consistency_check.h"
#include "host/plugin_hooks.h"
#include "host/plugin_resource.h"

#if defined(_WIN32)
#define HOST_EXPORT __declspec(dllexport)
#else
#define HOST_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Plain integer: the host calls the entry point from one thread at a time.
int32_t load_count = 0;

int32_t Load(void* tables, void* library_path) {
  ++load_count;
  if (load_count != 1) return HOST_ANSWER_TRUE;
  host::KeepTables(static_cast<const HostTables*>(tables));
  if (!tables || host::Tables()->version < HOST_API_VERSION || !host::TablesLongEnough(*host::Tables()) ||
      !library_path) {
    return HOST_ANSWER_REFUSED;
  }
  host::NoteDebuggerAtLoad();
  host::KeepLibraryPath(static_cast<const HostFilename*>(library_path));
  return HOST_ANSWER_TRUE;
}

void End() {
  --load_count;
  if (load_count != 0) return;
  PluginEnd();
  host::ReleasePluginResource();
  host::ReleaseLibraryPath();
}

}  // namespace

extern "C" HOST_EXPORT int32_t c4d_main(int32_t action, void* p1, void* p2, void* p3) {
  switch (action) {
    case HOST_ACTION_LOAD:
      return Load(p1, p3);
    case HOST_ACTION_START:
      return PluginStart() ? HOST_ANSWER_TRUE : HOST_ANSWER_FALSE;
    case HOST_ACTION_END:
      End();
      return HOST_ANSWER_TRUE;
    case HOST_ACTION_QUERY:
      return HOST_ANSWER_QUERY;
    case HOST_ACTION_PLUGIN_MESSAGE:
      return PluginMessage(static_cast<int32_t>(reinterpret_cast<intptr_t>(p1)), p2) ? HOST_ANSWER_TRUE
                                                                                     : HOST_ANSWER_UNKNOWN;
    default:
      return HOST_ANSWER_UNKNOWN;
  }
}

// The resource is also released when the process unloads the library; after
// a balanced end there is nothing left to release.
#if defined(_WIN32)
extern "C" int __stdcall KestroveDllEntry(void*, unsigned long reason, void*) {
  enum { kProcessDetach = 0 };
  if (reason == kProcessDetach) host::ReleasePluginResource();
  return 1;
}
#else
__attribute__((destructor)) static void ReleaseAtUnload() {
  host::ReleasePluginResource();
}
#endif

// A stand-in plug-in that keeps state outside its instances: one hook of its
// tag counts its calls in a global. The host's protection of the library's
// global data must stop it at that write. Plug-in message 1001, 1002 or 1003
// before start picks the hook that writes (allocate, init or execute), 1004
// none; the entry point's own writes (the tables, the pick) are allowed.
// The execute entry prints the count on the console.
#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"
#include "tests/support/test_tag_registration.h"

extern "C" __attribute__((visibility("default"))) int32_t c4d_main(int32_t action, void* p1, void* p2,
                                                                   void* p3);

namespace {

constexpr int32_t kStaticWriterTagId = 1000003;
enum WritingHook : int32_t { kAllocate = 1001, kInit = 1002, kExecute = 1003, kNone = 1004 };

const HostTables* tables = nullptr;
int32_t writing_hook = kNone;
int32_t hook_calls = 0;

void CountCall(WritingHook hook) {
  if (hook == writing_hook) ++hook_calls;
}

void* Allocate() {
  CountCall(kAllocate);
  return tables->memory->alloc_clear(8, "static writer", __LINE__);
}

void Release(void* instance) {
  tables->memory->free_block(instance);
}

int32_t Init(void*, HostNode*) {
  CountCall(kInit);
  return 1;
}

int32_t Execute(void*, HostNode*, HostNode*, HostNode*) {
  CountCall(kExecute);
  HostString* line = tables->strings->from_int64(hook_calls);
  tables->console->print_line(line);
  tables->strings->destroy(line);
  return 0;
}

int32_t Register() {
  HostTagRecord record = {};
  record.allocate = Allocate;
  record.release = Release;
  record.init = Init;
  record.execute = Execute;
  return kestrove_test::RegisterTestTag(tables, kStaticWriterTagId, "Static writer", record);
}

}  // namespace

int32_t c4d_main(int32_t action, void* p1, void*, void*) {
  switch (action) {
    case HOST_ACTION_LOAD:
      tables = static_cast<const HostTables*>(p1);
      return HOST_ANSWER_TRUE;
    case HOST_ACTION_PLUGIN_MESSAGE: {
      const auto message = static_cast<int32_t>(reinterpret_cast<intptr_t>(p1));
      if (message >= kAllocate && message <= kNone) writing_hook = static_cast<WritingHook>(message);
      return HOST_ANSWER_TRUE;
    }
    case HOST_ACTION_START:
      return Register();
    case HOST_ACTION_END:
      return HOST_ANSWER_TRUE;
    default:
      return HOST_ANSWER_UNKNOWN;
  }
}

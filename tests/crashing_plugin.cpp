// A stand-in plug-in that crashes where KESTROVE_CRASH says: "load" writes
// through a null pointer in its load action, "execute" does so in its tag's
// execute hook, "abort" calls abort there. The host must report the crash
// with the library, the action and the script line.
#include <cstdlib>
#include <cstring>

#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"
#include "tests/support/test_tag_registration.h"

extern "C" __attribute__((visibility("default"))) int32_t c4d_main(int32_t action, void* p1, void* p2,
                                                                   void* p3);

namespace {

constexpr int32_t kCrashingTagId = 1000004;

const HostTables* tables = nullptr;

bool CrashesIn(const char* place) {
  const char* chosen = std::getenv("KESTROVE_CRASH");
  return chosen != nullptr && std::strcmp(chosen, place) == 0;
}

void WriteThroughNull() {
  *static_cast<volatile int*>(nullptr) = 1;
}

void* Allocate() {
  return tables->memory->alloc_clear(8, "crashing tag", __LINE__);
}

void Release(void* instance) {
  tables->memory->free_block(instance);
}

int32_t Execute(void*, HostNode*, HostNode*, HostNode*) {
  if (CrashesIn("execute")) WriteThroughNull();
  if (CrashesIn("abort")) std::abort();
  return 0;
}

int32_t Register() {
  HostTagRecord record = {};
  record.allocate = Allocate;
  record.release = Release;
  record.execute = Execute;
  return kestrove_test::RegisterTestTag(tables, kCrashingTagId, "Crashing tag", record);
}

}  // namespace

int32_t c4d_main(int32_t action, void* p1, void*, void*) {
  switch (action) {
    case HOST_ACTION_LOAD:
      tables = static_cast<const HostTables*>(p1);
      if (CrashesIn("load")) WriteThroughNull();
      return HOST_ANSWER_TRUE;
    case HOST_ACTION_START:
      return Register();
    case HOST_ACTION_PLUGIN_MESSAGE:
    case HOST_ACTION_END:
      return HOST_ANSWER_TRUE;
    default:
      return HOST_ANSWER_UNKNOWN;
  }
}

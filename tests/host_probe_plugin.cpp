// A stand-in plug-in for the host's own tests. It keeps the table block at
// load and registers one tag type at start, whose instances come from the
// host's allocator and whose execute entry prints the object's editor mode
// (901) on the console, so a test sees what a tag saw during evaluation. Its
// read entry takes one integer of a tag's data and answers true.
#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"
#include "tests/support/test_tag_registration.h"

extern "C" __attribute__((visibility("default"))) int32_t c4d_main(int32_t action, void* p1, void* p2,
                                                                   void* p3);

namespace {

constexpr int32_t kProbeTagId = 1000001;
const HostTables* tables = nullptr;

void* Allocate() {
  return tables->memory->alloc_clear(16, "probe", __LINE__);
}

void Release(void* instance) {
  tables->memory->free_block(instance);
}

int32_t Init(void*, HostNode*) {
  return 1;
}

int32_t Execute(void*, HostNode*, HostNode*, HostNode* object) {
  const auto* ids = static_cast<const HostDescriptionLibrary*>(
      tables->libraries->find(HOST_LIBRARY_DESCRIPTIONS, sizeof(HostDescriptionLibrary)));
  HostParamId* id = ids->id_create(HOST_OBJECT_SHOW_IN_EDITOR, 0, 0);
  HostValue* value = tables->values->create();
  tables->nodes->get_parameter(object, id, value, 0);
  HostString* line = tables->strings->from_int64(tables->values->get_int32(value));
  tables->console->print_line(line);
  tables->strings->destroy(line);
  tables->values->destroy(value);
  ids->id_destroy(id);
  return 0;
}

// Takes one integer of its data and answers true, whatever else follows.
int32_t Read(void*, HostNode*, HostStream* stream, int32_t) {
  int32_t value = 0;
  return tables->streams->read_int32(stream, &value);
}

int32_t Register() {
  HostTagRecord record = {};
  record.allocate = Allocate;
  record.release = Release;
  record.init = Init;
  record.execute = Execute;
  record.read = Read;
  return kestrove_test::RegisterTestTag(tables, kProbeTagId, "Probe", record);
}

// A load without a library path is refused, with the tables kept all the
// same: the probe then calls them as it is unloaded, as a careless plug-in
// would.
bool refused = false;

__attribute__((destructor)) void CallTheTablesOnUnload() {
  if (refused) tables->console->print_line(nullptr);
}

}  // namespace

int32_t c4d_main(int32_t action, void* p1, void*, void* p3) {
  switch (action) {
    case HOST_ACTION_LOAD:
      tables = static_cast<const HostTables*>(p1);
      refused = p3 == nullptr;
      return refused ? HOST_ANSWER_REFUSED : HOST_ANSWER_TRUE;
    case HOST_ACTION_START:
      return Register();
    case HOST_ACTION_END:
    case HOST_ACTION_PLUGIN_MESSAGE:
      return HOST_ANSWER_TRUE;
    default:
      return HOST_ANSWER_UNKNOWN;
  }
}

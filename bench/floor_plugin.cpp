// The floor a tag's evaluation cannot go below: a plug-in whose execute entry
// only writes its object's two visibility parameters, and for each object of
// its include list reads the object's two modes and writes them there. Its
// ids and values are made once and kept, as a tag at its cheapest would.
// The benchmark counts its evaluations beside the real tag's.
#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"

extern "C" __attribute__((visibility("default"))) int32_t c4d_main(int32_t action, void* p1, void* p2,
                                                                   void* p3);

namespace {

// The benchmark's session names the same two (bench/plugin_session.cpp).
constexpr int32_t kFloorTagType = 1000002;
constexpr int32_t kFloorIncludeList = 1;

const HostTables* tables = nullptr;
const HostDescriptionLibrary* ids = nullptr;
const HostIncludeListLibrary* lists = nullptr;
HostParamId* editor = nullptr;
HostParamId* render = nullptr;
HostValue* hidden = nullptr;
HostValue* scratch = nullptr;

void* Allocate() {
  return tables->memory->alloc_clear(8, "floor", __LINE__);
}

void Release(void* instance) {
  tables->memory->free_block(instance);
}

int32_t Init(void*, HostNode*) {
  return 1;
}

void Follow(HostNode* tag, HostNode* document, HostNode* object) {
  const HostIncludeList* list =
      tables->containers->get_include_list(tables->nodes->data_container(tag), kFloorIncludeList);
  if (list == nullptr || lists == nullptr) return;
  const int32_t count = lists->count(list);
  for (int32_t i = 0; i < count; ++i) {
    HostNode* follower = lists->object_at(list, document, i);
    if (follower == nullptr) continue;
    tables->nodes->get_parameter(object, editor, scratch, 0);
    tables->nodes->set_parameter(follower, editor, scratch, 0);
    tables->nodes->get_parameter(object, render, scratch, 0);
    tables->nodes->set_parameter(follower, render, scratch, 0);
  }
}

int32_t Execute(void*, HostNode* tag, HostNode* document, HostNode* object) {
  tables->nodes->set_parameter(object, editor, hidden, 0);
  tables->nodes->set_parameter(object, render, hidden, 0);
  Follow(tag, document, object);
  return 0;
}

int32_t Start() {
  ids = static_cast<const HostDescriptionLibrary*>(
      tables->libraries->find(HOST_LIBRARY_DESCRIPTIONS, sizeof(HostDescriptionLibrary)));
  lists = static_cast<const HostIncludeListLibrary*>(
      tables->libraries->find(HOST_LIBRARY_INCLUDE_LISTS, sizeof(HostIncludeListLibrary)));
  if (ids == nullptr) return 0;
  editor = ids->id_create(HOST_OBJECT_SHOW_IN_EDITOR, 0, 0);
  render = ids->id_create(HOST_OBJECT_SHOW_IN_RENDER, 0, 0);
  hidden = tables->values->create_int32(HOST_SHOW_OFF);
  scratch = tables->values->create();
  HostString* name = tables->strings->create("Floor");
  HostTagRecord record = {};
  record.allocate = Allocate;
  record.release = Release;
  record.init = Init;
  record.execute = Execute;
  const int32_t registered = tables->registry->register_plugin(HOST_API_VERSION, HOST_PLUGIN_TYPE_TAG,
                                                               kFloorTagType, name, &record, sizeof record);
  tables->strings->destroy(name);
  return registered != 0 && editor && render && hidden && scratch ? 1 : 0;
}

void End() {
  if (ids != nullptr) {
    ids->id_destroy(editor);
    ids->id_destroy(render);
  }
  tables->values->destroy(hidden);
  tables->values->destroy(scratch);
  editor = render = nullptr;
  hidden = scratch = nullptr;
}

}  // namespace

int32_t c4d_main(int32_t action, void* p1, void*, void*) {
  switch (action) {
    case HOST_ACTION_LOAD:
      tables = static_cast<const HostTables*>(p1);
      return HOST_ANSWER_TRUE;
    case HOST_ACTION_PLUGIN_MESSAGE:
      return HOST_ANSWER_TRUE;
    case HOST_ACTION_START:
      return Start() != 0 ? HOST_ANSWER_TRUE : HOST_ANSWER_FALSE;
    case HOST_ACTION_END:
      End();
      return HOST_ANSWER_TRUE;
    default:
      return HOST_ANSWER_UNKNOWN;
  }
}

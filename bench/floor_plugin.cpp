// The floor a tag's evaluation cannot go below: a plug-in that makes the
// reads the interface forces on any tag with Kestrove's controls, and nothing
// else. Its execute entry reads the document's time and rate, the start
// state, Switch and Shown as, looks up both include lists (and reads the
// delay when Objects has entries), writes its object's two visibility
// parameters, and for each object of Objects reads the object's two modes
// and writes them there. Its ids and values are made once and kept, as a tag
// at its cheapest would. The benchmark counts its evaluations beside the
// real tag's.
#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"
#include "res/description/kestrove.h"

extern "C" __attribute__((visibility("default"))) int32_t c4d_main(int32_t action, void* p1, void* p2,
                                                                   void* p3);

namespace {

// The benchmark's session names the same type (bench/plugin_session.cpp); the
// parameters are the tag's own.
constexpr int32_t kFloorTagType = 1000002;
constexpr int32_t kSettings[] = {KESTROVE_START_HIDDEN, KESTROVE_SWITCH, KESTROVE_SHOWN_AS};

const HostTables* tables = nullptr;
const HostDescriptionLibrary* ids = nullptr;
const HostIncludeListLibrary* lists = nullptr;
HostParamId* editor = nullptr;
HostParamId* render = nullptr;
HostParamId* time = nullptr;
HostParamId* rate = nullptr;
HostValue* hidden = nullptr;
HostValue* scratch = nullptr;

void* Allocate() {
  return tables->memory->alloc_clear(8, "floor", __LINE__);
}

void Release(void* instance) {
  tables->memory->free_block(instance);
}

// The settings a new tag holds, so that each read finds its value.
int32_t Init(void*, HostNode* tag) {
  HostContainer* data = tables->nodes->data_container(tag);
  for (int32_t id : kSettings) tables->containers->set_int32(data, id, 0);
  tables->containers->set_int32(data, KESTROVE_DELAY, 0);
  return 1;
}

// What the tag's evaluation needs to know before it writes: the frame and
// the settings. The values go unused: only the calls count.
HostContainer* ReadFrameInputs(HostNode* tag, HostNode* document) {
  if (tables->nodes->get_parameter(document, time, scratch, 0) != 0) tables->values->get_time(scratch);
  if (tables->nodes->get_parameter(document, rate, scratch, 0) != 0) tables->values->get_int32(scratch);
  HostContainer* data = tables->nodes->data_container(tag);
  for (int32_t id : kSettings) tables->containers->get_int32(data, id, 0);
  return data;
}

void CopyModesToListedObjects(HostContainer* data, HostNode* document, HostNode* object) {
  const HostIncludeList* list = tables->containers->get_include_list(data, KESTROVE_OBJECTS);
  tables->containers->get_include_list(data, KESTROVE_OPPOSITE);
  if (list == nullptr || lists == nullptr) return;
  const int32_t count = lists->count(list);
  if (count > 0) tables->containers->get_int32(data, KESTROVE_DELAY, 0);
  for (int32_t i = 0; i < count; ++i) {
    HostNode* listed = lists->object_at(list, document, i);
    if (listed == nullptr) continue;
    tables->nodes->get_parameter(object, editor, scratch, 0);
    tables->nodes->set_parameter(listed, editor, scratch, 0);
    tables->nodes->get_parameter(object, render, scratch, 0);
    tables->nodes->set_parameter(listed, render, scratch, 0);
  }
}

int32_t Execute(void*, HostNode* tag, HostNode* document, HostNode* object) {
  HostContainer* data = ReadFrameInputs(tag, document);
  tables->nodes->set_parameter(object, editor, hidden, 0);
  tables->nodes->set_parameter(object, render, hidden, 0);
  CopyModesToListedObjects(data, document, object);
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
  time = ids->id_create(HOST_DOC_CURRENT_TIME, 0, 0);
  rate = ids->id_create(HOST_DOC_FRAME_RATE, 0, 0);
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
  return registered != 0 && editor && render && time && rate && hidden && scratch ? 1 : 0;
}

void End() {
  if (ids != nullptr) {
    ids->id_destroy(editor);
    ids->id_destroy(render);
    ids->id_destroy(time);
    ids->id_destroy(rate);
  }
  tables->values->destroy(hidden);
  tables->values->destroy(scratch);
  editor = render = time = rate = nullptr;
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

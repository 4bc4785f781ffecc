#include "source/listed_object_modes.h"

#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/visibility_writes.h"

// Each entry is resolved once: that one answer serves the check for objects
// that left, the remembered list and the write.
void ListedObjectModes::Apply(host::Container data, HostNode* document, HostNode* object,
                              EvaluationHandles& handles) {
  const HostIncludeList* handle = data.IncludeList(KESTROVE_OBJECTS);
  if (!handle) return;
  const host::IncludeList list(handle);
  int32_t count = list.Count();
  int64_t remembered = RememberEntries(list, document, count, handles);
  if (!object) return;
  // Made only here, where modes are read: most tags have no listed objects.
  host::Value scratch = host::Value::Empty();
  bool modes_read = false;
  int32_t editor = 0;
  int32_t render = 0;
  for (int32_t i = 0; i < count; ++i) {
    HostNode* listed = i < remembered ? remembered_.items[i].node : list.ObjectAt(document, i);
    if (!listed) continue;
    if (!modes_read) {
      editor = ReadMode(object, handles.editor.Handle(), scratch);
      render = ReadMode(object, handles.render.Handle(), scratch);
      modes_read = true;
    }
    WriteModes(handles, listed, editor, render);
  }
}

// Resolves every entry of the list once into the remembered list, in place.
// A remembered object that is no longer at its position and no longer
// anywhere in the list goes back to the host's default first, whatever the
// counts. Answers how many entries are remembered: fewer than count only
// when the host had no memory for them.
int64_t ListedObjectModes::RememberEntries(const host::IncludeList& list, HostNode* document, int32_t count,
                                           EvaluationHandles& handles) {
  const int64_t before = remembered_.count;
  for (int64_t i = 0; i < before || i < count; ++i) {
    HostNodeRef now = {nullptr, 0};
    if (i < count) now = host::Reference(list.ObjectAt(document, static_cast<int32_t>(i)));
    if (i < before) {
      const HostNodeRef was = remembered_.items[i];
      if (i >= count || was.node != now.node || was.serial != now.serial)
        ResetIfItLeft(list, document, was, handles);
      if (i < count) remembered_.items[i] = now;
    } else if (!remembered_.Append(now, __FILE__, __LINE__)) {
      return remembered_.count;
    }
  }
  remembered_.count = count;
  return count;
}

void ListedObjectModes::ResetIfItLeft(const host::IncludeList& list, HostNode* document,
                                      const HostNodeRef& was, EvaluationHandles& handles) {
  HostNode* remembered = host::Resolve(was);
  if (remembered && list.PositionOf(document, remembered) == -1)
    WriteMode(handles, remembered, HOST_SHOW_DEFAULT);
}

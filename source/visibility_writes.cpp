#include "source/visibility_writes.h"

#include "host/node.h"

namespace {

void WriteParameter(EvaluationHandles& handles, HostNode* object, const HostParamId* id, int32_t mode) {
  if (HostValue* kept = handles.Mode(mode)) {
    host::SetParameter(object, id, kept);
    return;
  }
  host::Value value = host::Value::Int32(mode);
  host::SetParameter(object, id, value.Handle());
}

}  // namespace

void WriteModes(EvaluationHandles& handles, HostNode* object, int32_t editor, int32_t render) {
  if (!object) return;
  WriteParameter(handles, object, handles.editor.Handle(), editor);
  WriteParameter(handles, object, handles.render.Handle(), render);
}

int32_t ReadMode(HostNode* object, const HostParamId* id, const host::Value& scratch) {
  host::GetParameter(object, id, scratch.Handle());
  return scratch.GetInt32();
}

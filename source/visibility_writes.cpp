/*
 * Passes modes to and from an object's editor and render parameters, touching only those the
 * settings select. Reads also report which parameters the host answered for, so that their result
 * can serve as the settings of a later WriteModes.
 */
#include "source/visibility_writes.h"

#include "host/node.h"

namespace {

void WriteParameter(HostHandles& handles, HostNode* object, const HostParamId* id, int32_t mode) {
  // A mode the handles keep no value for is still written, through a value made for this one call.
  if (HostValue* kept = handles.Mode(mode)) {
    host::SetParameter(object, id, kept);
    return;
  }
  host::Value value = host::Value::Int32(mode);
  host::SetParameter(object, id, value.Handle());
}

}  // namespace

void WriteModes(HostHandles& handles, HostNode* object, const VisibilitySettings& settings, int32_t editor,
                int32_t render) {
  if (!object) return;
  if (settings.editor) WriteParameter(handles, object, handles.editor.Handle(), editor);
  if (settings.render) WriteParameter(handles, object, handles.render.Handle(), render);
}

void WriteMode(HostHandles& handles, HostNode* object, const VisibilitySettings& settings, int32_t mode) {
  WriteModes(handles, object, settings, mode, mode);
}

HeldModes ReadWrittenModes(HostHandles& handles, HostNode* object, const VisibilitySettings& settings) {
  host::Value scratch = host::Value::Empty();
  HeldModes held = {settings, 0, 0};
  if (settings.editor) {
    // A failed read clears the flag, so a WriteModes given held.read skips this parameter.
    held.read.editor = host::GetParameter(object, handles.editor.Handle(), scratch.Handle());
    held.editor = scratch.GetInt32();
  }
  if (settings.render) {
    held.read.render = host::GetParameter(object, handles.render.Handle(), scratch.Handle());
    held.render = scratch.GetInt32();
  }
  return held;
}

// The writes and reads of an object's two visibility parameters, through the
// handles the evaluation keeps.
#ifndef KESTROVE_SOURCE_VISIBILITY_WRITES_H
#define KESTROVE_SOURCE_VISIBILITY_WRITES_H

#include "host/value.h"
#include "source/evaluation_handles.h"

// Editor visibility first, render visibility second, always; nothing for a
// null object.
void WriteModes(EvaluationHandles& handles, HostNode* object, int32_t editor, int32_t render);

inline void WriteMode(EvaluationHandles& handles, HostNode* object, int32_t mode) {
  WriteModes(handles, object, mode, mode);
}

// The mode object holds in the parameter id, read into scratch.
int32_t ReadMode(HostNode* object, const HostParamId* id, const host::Value& scratch);

#endif

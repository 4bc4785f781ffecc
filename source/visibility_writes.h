// The writes and reads of an object's two visibility parameters, through the
// handles the evaluation keeps.
#ifndef KESTROVE_SOURCE_VISIBILITY_WRITES_H
#define KESTROVE_SOURCE_VISIBILITY_WRITES_H

#include "host/value.h"
#include "source/host_handles.h"
#include "source/visibility_settings.h"

// The parameters settings write (the Switch control), editor visibility first; the others are
// never touched. Nothing for a null object.
void WriteModes(HostHandles& handles, HostNode* object, const VisibilitySettings& settings, int32_t editor,
                int32_t render);

// Both parameters settings write to mode.
void WriteMode(HostHandles& handles, HostNode* object, const VisibilitySettings& settings, int32_t mode);

struct HeldModes {
  // The written parameters whose mode the host gave: a mode it could not
  // read is passed on to no object, which would get 0 for it.
  VisibilitySettings read;
  int32_t editor;
  int32_t render;
};

// The modes object holds in the parameters settings write; 0 for the others.
HeldModes ReadWrittenModes(HostHandles& handles, HostNode* object, const VisibilitySettings& settings);

#endif

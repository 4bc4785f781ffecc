// The host handles the evaluation and the bake hand over at every frame or
// key: made once per tag at their first use and kept until the tag is
// released, so playback costs the host its reads and writes and little else.
#ifndef KESTROVE_SOURCE_HOST_HANDLES_H
#define KESTROVE_SOURCE_HOST_HANDLES_H

#include "host/kept_handles.h"

struct HostHandles {
  host::KeptParamId editor{HOST_OBJECT_SHOW_IN_EDITOR};
  host::KeptParamId render{HOST_OBJECT_SHOW_IN_RENDER};
  host::KeptParamId document_time{HOST_DOC_CURRENT_TIME};
  host::KeptParamId frame_rate{HOST_DOC_FRAME_RATE};
  // The document's time and rate are read into it.
  host::KeptValue read = host::KeptValue::Empty();
  host::KeptValue modes[3] = {host::KeptValue::Int32(HOST_SHOW_ON), host::KeptValue::Int32(HOST_SHOW_OFF),
                              host::KeptValue::Int32(HOST_SHOW_DEFAULT)};

  // The kept value of one of the three modes; null for any other integer.
  HostValue* Mode(int32_t mode) { return mode >= 0 && mode < 3 ? modes[mode].Handle() : nullptr; }
};

#endif

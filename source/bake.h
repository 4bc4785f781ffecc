// The bake, behind "Convert to keyframes": writes the switching as keyframes
// on the two visibility tracks of the tag's object, and of the listed objects
// when "Bake the objects too" is on, so that the scene plays the same after
// the tag is deleted.
#ifndef KESTROVE_SOURCE_BAKE_H
#define KESTROVE_SOURCE_BAKE_H

#include "source/frame_list.h"
#include "source/host_handles.h"

// Bakes tag's frames from start_hidden, the start state last applied. A
// parameter whose track the host refuses any call for keeps its old track,
// and the console says why. An empty list removes the old tracks and says
// how many.
void BakeTag(HostNode* document, HostNode* tag, FrameList& frames, int32_t start_hidden,
             HostHandles& handles);

#endif

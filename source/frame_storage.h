// Saving and loading: the tag's frame list in documents, and the parameters
// a scene saved before them lacks.
#ifndef KESTROVE_SOURCE_FRAME_STORAGE_H
#define KESTROVE_SOURCE_FRAME_STORAGE_H

#include "host/container.h"
#include "source/frame_list.h"

// This version, the count, then the frames ascending; false when the host
// refuses a write.
bool WriteFrames(HostStream* stream, FrameList& frames);

// Takes the list from stream. A tag written by a version that wrote no data
// of its own has none at all, and reads as an empty list. Data of another
// version, a list that is truncated, out of order, out of the frame range,
// longer or shorter than the data holds fails the read and leaves the list
// empty.
bool ReadFrames(HostStream* stream, FrameList& frames);

// Writes the default of each later parameter that data, the container of a
// loaded tag, lacks.
void FillMissingParameters(host::Container data);

#endif

// The message hook's part for the buttons that change the frame list: Add
// frame, Add current frame, Remove frame, Add frames, Shift frames and Remove
// all frames. Every press marks the tag for a panel rebuild, a refused one
// too; only a removal from an empty list does nothing at all.
#ifndef KESTROVE_SOURCE_FRAME_BUTTONS_H
#define KESTROVE_SOURCE_FRAME_BUTTONS_H

#include "source/frame_list.h"

// Does what button does to frames, the list of tag; any other button does
// nothing. Answers true when the drop-down's selection goes back to its first
// entry at the next panel build.
bool PressFrameButton(HostNode* tag, int32_t button, FrameList& frames);

#endif

// The description hook's part: the panel from the description resource, with
// the drop-down "Frames" listing each frame with the state it switches to.
#ifndef KESTROVE_SOURCE_FRAME_DROP_DOWN_H
#define KESTROVE_SOURCE_FRAME_DROP_DOWN_H

#include "host/description.h"
#include "source/frame_list.h"

class FrameDropDown {
 public:
  // Loads the tag's description into description; false when the host has
  // none. The labels follow start_hidden, the start state last applied.
  bool Describe(HostNode* node, HostDescription* description, int32_t* flags, FrameList& frames,
                int32_t start_hidden);
  // After a removal the selection goes back to the first entry at the next build.
  void ResetSelectionAtNextBuild() { pendingSelectionReset = 1; }

 private:
  int32_t pendingSelectionReset = 0;
};

#endif

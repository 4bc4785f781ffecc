#include "source/switch_rule.h"

#include "host/abi/ids.h"
#include "source/frame_order.h"

int32_t StartMode(int32_t start_hidden) {
  return start_hidden != 0 ? HOST_SHOW_OFF : HOST_SHOW_ON;
}

// A tag that starts shown is hidden from its first listed frame on, shown
// from the second, and so on.
int32_t ModeFromSwitch(int64_t position, int32_t start_hidden) {
  const int64_t switches = start_hidden == 0 ? position + 1 : position;
  return switches % 2 != 0 ? HOST_SHOW_OFF : HOST_SHOW_ON;
}

int32_t ModeFromDeciding(int64_t deciding, int32_t start_hidden) {
  return deciding < 0 ? StartMode(start_hidden) : ModeFromSwitch(deciding, start_hidden);
}

int32_t ModeAtFrame(AscendingFrames ascending, int32_t start_hidden, int64_t frame) {
  return ModeFromDeciding(LastAtOrBelow(ascending.frames, ascending.count, frame), start_hidden);
}

// The switch rule: from the start state, the tag's object changes state at
// every listed frame. Evaluation, the drop-down's labels and the bake all give
// the modes it gives.
#ifndef KESTROVE_SOURCE_SWITCH_RULE_H
#define KESTROVE_SOURCE_SWITCH_RULE_H

#include "source/ascending_frames.h"

// The mode before the first listed frame: hidden for a start_hidden other than 0.
int32_t StartMode(int32_t start_hidden);

// The mode from the listed frame at position (counting from 0 in ascending
// order) up to the next listed frame.
int32_t ModeFromSwitch(int64_t position, int32_t start_hidden);

// The mode from the listed frame at deciding, the last at or below the frame
// in question, or the start mode for a deciding of -1 (before the first).
int32_t ModeFromDeciding(int64_t deciding, int32_t start_hidden);

// The mode at frame: that of the last listed frame at or below it, or the
// start mode before the first; whatever frame was evaluated before.
int32_t ModeAtFrame(AscendingFrames ascending, int32_t start_hidden, int64_t frame);

#endif

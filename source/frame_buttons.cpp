#include "source/frame_buttons.h"

#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/console_line.h"
#include "source/new_tag_values.h"
#include "source/time_value.h"

namespace {

// A bigger pattern is far more likely a typing mistake than a wish.
constexpr int64_t kMostPatternFrames = 100000;

void AddOrRefuse(HostNode* tag, FrameList& frames, int32_t frame) {
  if (frames.Find(frame) >= 0) {
    PrintConsoleText(FrameAlreadyDefined(frame));
  } else if (!frames.Add(frame)) {
    PrintConsoleText(NoMemoryForFrame(frame));
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// A frame the host cannot tell would be frame 0 wherever the document stands:
// nothing is added and the tag is not marked, as the list did not change.
void AddCurrentFrame(HostNode* tag, FrameList& frames) {
  int32_t frame;
  if (!ReadCurrentFrame(host::DocumentOf(tag), &frame)) {
    PrintConsoleText(CurrentFrameUnreadable());
    return;
  }
  AddOrRefuse(tag, frames, frame);
}

// The selection is a position in the ascending list; one outside it removes
// nothing and says so, and the selection goes back to the first entry either
// way. An empty list shows only a blank entry: the press does nothing at all.
bool RemoveSelectedFrame(HostNode* tag, FrameList& frames) {
  if (frames.Count() == 0) return false;
  int32_t selected = host::DataContainer(tag).GetInt32(KESTROVE_FRAME_LIST, 0);
  if (!frames.RemoveAt(selected)) PrintConsoleText(NoFrameAtPosition(selected));
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
  return true;
}

// All or nothing: a pattern that cannot be added whole adds no frame.
void AddPatternFrames(HostNode* tag, FrameList& frames) {
  host::Container data = host::DataContainer(tag);
  const FramePattern pattern = {data.GetInt32(KESTROVE_PATTERN_FROM, kNewTagPatternFrom),
                                data.GetInt32(KESTROVE_PATTERN_TO, kNewTagPatternTo),
                                data.GetInt32(KESTROVE_PATTERN_STEP, kNewTagPatternEvery),
                                data.GetInt32(KESTROVE_PATTERN_KIND, kNewTagPatternKind) == kPatternRandom,
                                data.GetInt32(KESTROVE_PATTERN_SEED, kNewTagPatternSeed),
                                data.GetInt32(KESTROVE_PATTERN_MIN_GAP, kNewTagPatternShortestGap)};
  const int64_t unlisted = pattern.IsValid() ? frames.CountUnlisted(pattern, kMostPatternFrames) : 0;
  if (!pattern.IsValid()) {
    PrintConsoleText(PatternNeedsOrder());
  } else if (unlisted > kMostPatternFrames) {
    PrintConsoleText(pattern.random ? RandomPatternTooLarge() : PatternTooLarge(unlisted));
  } else if (!frames.AddUnlisted(pattern)) {
    PrintConsoleText(NoMemoryForPattern(unlisted));
  } else {
    PrintConsoleText(FramesAdded(unlisted, pattern.Count() - unlisted));
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// A shift that would take any frame out of the frame range moves none; the
// frame named is the one furthest in the shift's direction.
void ShiftFrames(HostNode* tag, FrameList& frames) {
  const int32_t offset = host::DataContainer(tag).GetInt32(KESTROVE_SHIFT_BY, kNewTagShiftBy);
  if (frames.Count() == 0) {
    PrintConsoleText(NothingToShiftInAnEmptyList());
  } else if (offset == 0) {
    PrintConsoleText(NothingToShiftByZero());
  } else {
    const int64_t furthest = offset < 0 ? frames.Lowest() : frames.Highest();
    if (!IsFrameNumber(furthest + offset)) {
      PrintConsoleText(ShiftOutOfRange(offset, furthest));
    } else {
      frames.ShiftBy(offset);
      PrintConsoleText(FramesShifted(frames.Count(), offset));
    }
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// As the remove button: the selection goes back to the first entry, and an
// empty list, blank in the drop-down, does nothing at all.
bool RemoveAllFrames(HostNode* tag, FrameList& frames) {
  const int64_t removed = frames.Count();
  if (removed == 0) return false;
  frames.Clear();
  PrintConsoleText(FramesRemoved(removed));
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
  return true;
}

}  // namespace

bool PressFrameButton(HostNode* tag, int32_t button, FrameList& frames) {
  switch (button) {
    case KESTROVE_ADD_FRAME:
      AddOrRefuse(tag, frames, host::DataContainer(tag).GetInt32(KESTROVE_FRAME, 0));
      return false;
    case KESTROVE_ADD_CURRENT:
      AddCurrentFrame(tag, frames);
      return false;
    case KESTROVE_REMOVE_FRAME:
      return RemoveSelectedFrame(tag, frames);
    case KESTROVE_ADD_PATTERN:
      AddPatternFrames(tag, frames);
      return false;
    case KESTROVE_SHIFT_FRAMES:
      ShiftFrames(tag, frames);
      return false;
    case KESTROVE_REMOVE_ALL:
      return RemoveAllFrames(tag, frames);
    default:
      return false;
  }
}

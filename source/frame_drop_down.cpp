/*
 * Loads the panel's description and fills the drop-down's entries from the frame list, one per
 * position. Describe loads first, writes the entries only when the request can cover them, and
 * last carries out a pending selection reset.
 */
#include "source/frame_drop_down.h"

#include "host/node.h"
#include "res/description/kestrove.h"
#include "source/switch_rule.h"

namespace {

// One entry per listed frame, keyed by its ascending position; six blanks
// for an empty list.
void WriteFrameEntries(HostDescription* description, FrameList& frames, int32_t start_hidden) {
  host::Container settings =
      host::ParameterSettings(description, host::ParamId(KESTROVE_FRAME_LIST, HOST_DATA_TYPE_INT32));
  host::Container entries = settings.SubContainer(HOST_CYCLE_ENTRIES_KEY);
  if (!entries) return;
  if (frames.Count() == 0) {
    entries.SetString(0, host::String("      "));
    return;
  }
  const AscendingFrames ascending = frames.Ascending();
  for (int64_t i = 0; i < ascending.count; ++i) {
    host::String label(ModeFromSwitch(i, start_hidden) == HOST_SHOW_OFF ? "Frame Off - " : "Frame On - ");
    label.Append(host::String::FromInt64(ascending.frames[i]));
    // The key equals the position that RemoveSelectedFrame later reads back as the selection.
    entries.SetString(static_cast<int32_t>(i), label);
  }
}

}  // namespace

bool FrameDropDown::Describe(HostNode* node, HostDescription* description, int32_t* flags, FrameList& frames,
                             int32_t start_hidden) {
  if (!host::LoadDescription(description, host::TypeId(node))) return false;
  const HostParamId* requested = host::SingleRequestedId(description);
  if (!requested || host::ParamId(KESTROVE_FRAME_LIST).IsPrefixOf(requested))
    WriteFrameEntries(description, frames, start_hidden);
  // A failed load returns earlier and leaves the flag set, so the reset waits for the next build
  // that loads. It then runs once, whichever parameter was requested.
  if (pendingSelectionReset == 1) {
    host::DataContainer(node).SetInt32(KESTROVE_FRAME_LIST, 0);
    pendingSelectionReset = 0;
  }
  if (flags) *flags |= HOST_DESCRIPTION_LOADED;
  return true;
}

/*
 * Ties the host's calls on a tag to one shared frame list: loading and button presses change it,
 * while evaluation, panel, bake and saving work from it. The start state takes another path. The
 * evaluation holds it, and the panel and the bake are handed that held value, not the parameter.
 */
#include "source/kestrove_tag.h"

#include "host/node.h"
#include "host/param_id.h"
#include "source/bake.h"
#include "source/console_line.h"
#include "source/frame_buttons.h"
#include "source/frame_storage.h"
#include "source/new_tag_values.h"

host::NodeData* Kestrove::Alloc() {
  // Checked before construction, so a failed allocation returns null and no constructor runs.
  void* memory = host::AllocClear(sizeof(Kestrove), __FILE__, __LINE__);
  if (!memory) return nullptr;
  return new (memory, host::InPlace{}) Kestrove;
}

Kestrove::~Kestrove() {
  evaluation_.Release();
  frames.Release();
}

bool Kestrove::Init(HostNode* node) {
  host::Container data = host::DataContainer(node);
  data.SetInt32(KESTROVE_FRAME, 0);
  data.SetInt32(KESTROVE_START_HIDDEN, 0);
  for (const NewTagValue& parameter : kNewTagValuesOfLaterParameters)
    data.SetInt32(parameter.id, parameter.value);
  // Matches the 0 stored above, so a panel built before the first evaluation agrees with the
  // parameter.
  evaluation_.SetStartHidden(0);
  return true;
}

int32_t Kestrove::Execute(HostNode* tag, HostNode* document, HostNode* object) {
  evaluation_.Run(tag, document, object, frames);
  return 0;
}

bool Kestrove::GetDescription(HostNode* node, HostDescription* description, int32_t* flags) {
  return drop_down_.Describe(node, description, flags, frames, evaluation_.StartHidden());
}

bool Kestrove::Message(HostNode* node, int32_t type, void* data) {
  // Other messages are answered true untouched; the null check protects the cast below.
  if (type != HOST_MESSAGE_BUTTON_COMMAND || !data) return true;
  int32_t button;
  if (!host::ParamId::FirstLevelId(static_cast<const HostButtonMessage*>(data)->id, &button)) {
    // A press nobody can tell apart would otherwise do nothing unseen.
    PrintConsoleText(UnknownButton());
    return true;
  }
  if (button == KESTROVE_CONVERT) {
    BakeTag(host::DocumentOf(node), node, frames, evaluation_.StartHidden(), evaluation_.Handles());
  } else if (PressFrameButton(node, button, frames)) {
    // Reached only when the press handler returns true, and never after a bake.
    drop_down_.ResetSelectionAtNextBuild();
  }
  return true;
}

bool Kestrove::Write(HostNode*, HostStream* stream) {
  return WriteFrames(stream, frames);
}

bool Kestrove::Read(HostNode* node, HostStream* stream, int32_t) {
  // Runs first, so the parameters are filled even if reading the frames fails.
  FillMissingParameters(host::DataContainer(node));
  return ReadFrames(stream, frames);
}

// The copy gets the list; its start state is taken from its own parameter at
// its first evaluation.
bool Kestrove::CopyTo(host::NodeData* destination, HostNode*, HostNode*, int32_t) {
  // The cast is unchecked: destination must be a Kestrove.
  return static_cast<Kestrove*>(destination)->frames.CopyFrom(frames);
}

// The Kestrove tag: hides and shows its object at listed frames.
#ifndef KESTROVE_SOURCE_KESTROVE_H
#define KESTROVE_SOURCE_KESTROVE_H

#include "host/container.h"
#include "host/host_array.h"
#include "host/include_list.h"
#include "host/node_data.h"
#include "res/description/kestrove.h"
#include "source/evaluation_handles.h"
#include "source/frame_list.h"

enum : int32_t { KESTROVE_PLUGIN_ID = 1039815 };

class Kestrove : public host::TagData {
 public:
  // A new zero-state instance in host memory, or null.
  static host::NodeData* Alloc();

  ~Kestrove() override;
  bool Init(HostNode* node) override;
  bool Read(HostNode* node, HostStream* stream, int32_t level) override;
  bool Write(HostNode* node, HostStream* stream) override;
  bool CopyTo(host::NodeData* destination, HostNode* source_node, HostNode* destination_node,
              int32_t flags) override;
  bool Message(HostNode* node, int32_t type, void* data) override;
  bool GetDescription(HostNode* node, HostDescription* description, int32_t* flags) override;
  int32_t Execute(HostNode* tag, HostNode* document, HostNode* object) override;

  // The position of frame in the ascending list; false with index -1 when
  // it is not listed.
  virtual bool FindFrame(int32_t frame, int32_t* index);
  // Replaces the tracks of the object's two visibility parameters with keys
  // that reproduce the start state and every listed switch.
  virtual bool ConvertToKeyframes(HostNode* document, HostNode* tag);

 private:
  // Changes of the list; each one that changes it ends the unlisted-frame
  // shortcut. AddFrame answers false, with the list as it was, when the host
  // has no memory for the frame.
  bool AddFrame(int64_t frame);
  void RemoveFrameAt(int64_t index);
  void ClearFrames();
  // Editor visibility first, render visibility second, always.
  void WriteModes(HostNode* object, int32_t editor, int32_t render);
  void WriteMode(HostNode* object, int32_t mode) { WriteModes(object, mode, mode); }
  void WriteParameter(HostNode* object, const HostParamId* id, int32_t mode);
  void MarkFramesChanged();
  bool ApplyStartState(host::Container data, HostNode* object);
  void ApplyFrameRule(HostNode* object, int32_t frame);
  void FollowIncludeList(host::Container data, HostNode* document, HostNode* object);
  int64_t RememberEntries(const host::IncludeList& list, HostNode* document, int32_t count);
  void ResetIfItLeft(const host::IncludeList& list, HostNode* document, const HostNodeRef& was);
  void WriteFrameEntries(HostDescription* description);
  void AddOrRefuse(HostNode* tag, int32_t frame);
  void RemoveSelectedFrame(HostNode* tag);
  void AddPatternFrames(HostNode* tag);
  void ShiftFrames(HostNode* tag);
  void RemoveAllFrames(HostNode* tag);
  void BakeObject(HostNode* document, HostNode* object);
  void BakeParameter(HostNode* document, HostNode* object, int32_t parameter);
  HostNode* BuildTrack(HostNode* document, HostNode* object, int32_t parameter, const char** refusal);

  FrameList frames;
  // The start state the evaluation last applied; panel labels and the bake
  // follow it rather than the parameter.
  int32_t cachedStartHidden = 0;
  // The include list's entries as the last evaluation found them; weak, so a
  // deleted object is never written.
  host::HostArray<HostNodeRef> rememberedObjects;
  // The last frame at which the frame rule ran.
  int32_t lastFrame = 0;
  int32_t pendingSelectionReset = 0;
  // 1 while lastFrame was found unlisted and neither the list nor the start
  // state has changed since: only then may an evaluation at the same frame
  // skip the frame rule.
  int32_t lastFrameUnlisted = 0;
  EvaluationHandles handles;
};

#endif

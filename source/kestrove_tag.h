// The Kestrove tag: hides and shows its object at listed frames. The class
// receives the hooks the host calls and hands each to the part that does the
// job: the evaluation, the drop-down, the buttons, the bake, and saving and
// loading.
#ifndef KESTROVE_SOURCE_KESTROVE_TAG_H
#define KESTROVE_SOURCE_KESTROVE_TAG_H

#include "host/node_data.h"
#include "source/evaluation.h"
#include "source/frame_drop_down.h"
#include "source/frame_list.h"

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

 private:
  FrameList frames;
  Evaluation evaluation_;
  FrameDropDown drop_down_;
};

#endif

// The classes a plug-in's node data derives from. Each virtual operation is a
// host callback; the defaults are what a node that does not care answers.
// The declaration order is the order of the registration record's entries.
#ifndef KESTROVE_HOST_NODE_DATA_H
#define KESTROVE_HOST_NODE_DATA_H

#include "host/host_api.h"

namespace host {

class BaseData {
 public:
  virtual ~BaseData();
};

class NodeData : public BaseData {
 public:
  virtual bool Init(HostNode* node);
  virtual void Free(HostNode* node);
  virtual bool Read(HostNode* node, HostStream* stream, int32_t level);
  virtual bool Write(HostNode* node, HostStream* stream);
  virtual bool CopyTo(NodeData* destination, HostNode* source_node, HostNode* destination_node,
                      int32_t flags);
  virtual bool Message(HostNode* node, int32_t type, void* data);
  virtual bool GetParameter(HostNode* node, const HostParamId* id, HostValue* value, int32_t* flags);
  virtual bool SetParameter(HostNode* node, const HostParamId* id, const HostValue* value, int32_t* flags);
  virtual bool GetEnabling(HostNode* node, const HostParamId* id, int32_t flags);
  virtual bool IsInstanceOf(HostNode* node, int32_t type);
  virtual bool GetDescription(HostNode* node, HostDescription* description, int32_t* flags);
  virtual bool IsDocumentRelated(HostNode* node);
  virtual bool CanInsertInto(HostNode* node, HostNode* parent);
  virtual void ParameterChanged(HostNode* node, const HostParamId* id);
};

class TagData : public NodeData {
 public:
  virtual bool Draw(HostNode* tag, HostNode* object, void* view);
  virtual bool IconOverride(HostNode* node, HostBitmap** icon);
  virtual void Attached(HostNode* tag, HostNode* object);
  virtual int32_t Execute(HostNode* tag, HostNode* document, HostNode* object);
  virtual bool AddToExecution(HostNode* tag, void* priority_list);
  virtual void Detached(HostNode* tag, HostNode* object);
};

}  // namespace host

#endif

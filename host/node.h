// Documents, objects, tags and tracks: the host's nodes.
#ifndef KESTROVE_HOST_NODE_H
#define KESTROVE_HOST_NODE_H

#include "host/container.h"
#include "host/param_id.h"
#include "host/value.h"

namespace host {

inline Container DataContainer(HostNode* node) {
  return Container(node ? Tables()->nodes->data_container(node) : nullptr);
}

inline int32_t TypeId(const HostNode* node) {
  return node ? Tables()->nodes->type_id(node) : 0;
}

inline HostNode* DocumentOf(HostNode* node) {
  return node ? Tables()->nodes->document(node) : nullptr;
}

inline HostNode* TagObject(HostNode* tag) {
  return tag ? Tables()->nodes->tag_object(tag) : nullptr;
}

// Reads parameter id of node into value (flags 0); false when the host could not.
inline bool GetParameter(HostNode* node, const HostParamId* id, HostValue* value) {
  if (!node || !id || !value) return false;
  return Tables()->nodes->get_parameter(node, id, value, 0) != 0;
}

inline bool GetParameter(HostNode* node, const ParamId& id, const Value& value) {
  return GetParameter(node, id.Handle(), value.Handle());
}

// Writes value into parameter id of node (flags 0); false when the host could not.
inline bool SetParameter(HostNode* node, const HostParamId* id, const HostValue* value) {
  if (!node || !id || !value) return false;
  return Tables()->nodes->set_parameter(node, id, value, 0) != 0;
}

inline bool SetParameter(HostNode* node, const ParamId& id, const Value& value) {
  return SetParameter(node, id.Handle(), value.Handle());
}

inline void SetDirty(HostNode* node, int32_t flags) {
  if (node) Tables()->nodes->set_dirty(node, flags);
}

// A weak reference: it resolves to null once the node is deleted.
inline HostNodeRef Reference(HostNode* node) {
  HostNodeRef ref = {nullptr, 0};
  Tables()->nodes->reference(node, &ref);
  return ref;
}

inline HostNode* Resolve(const HostNodeRef& ref) {
  return ref.node ? Tables()->nodes->resolve(&ref) : nullptr;
}

}  // namespace host

#endif

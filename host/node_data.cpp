/*
 * Supplies the answers for host callbacks that a node's class does not override. None of them
 * touches its arguments or keeps state, so a derived class can override one without calling the
 * default. Data members of a derived class are neither saved nor copied unless it overrides Read,
 * Write and CopyTo.
 */
#include "host/node_data.h"

namespace host {

BaseData::~BaseData() = default;

bool NodeData::Init(HostNode*) {
  return true;
}
void NodeData::Free(HostNode*) {}
bool NodeData::Read(HostNode*, HostStream*, int32_t) {
  return true;
}
bool NodeData::Write(HostNode*, HostStream*) {
  return true;
}
bool NodeData::CopyTo(NodeData*, HostNode*, HostNode*, int32_t) {
  return true;
}
bool NodeData::Message(HostNode*, int32_t, void*) {
  return true;
}
// false: not handled here, the host reads and writes the container itself.
bool NodeData::GetParameter(HostNode*, const HostParamId*, HostValue*, int32_t*) {
  return false;
}
// As with GetParameter, false leaves the write to the host.
bool NodeData::SetParameter(HostNode*, const HostParamId*, const HostValue*, int32_t*) {
  return false;
}
bool NodeData::GetEnabling(HostNode*, const HostParamId*, int32_t) {
  return true;
}
bool NodeData::IsInstanceOf(HostNode*, int32_t) {
  return false;
}
bool NodeData::GetDescription(HostNode*, HostDescription*, int32_t*) {
  return true;
}
bool NodeData::IsDocumentRelated(HostNode*) {
  return false;
}
bool NodeData::CanInsertInto(HostNode*, HostNode*) {
  return true;
}
void NodeData::ParameterChanged(HostNode*, const HostParamId*) {}

bool TagData::Draw(HostNode*, HostNode*, void*) {
  return true;
}
// The icon pointer stays unwritten, so false must be returned with it.
bool TagData::IconOverride(HostNode*, HostBitmap**) {
  return false;
}
void TagData::Attached(HostNode*, HostNode*) {}
int32_t TagData::Execute(HostNode*, HostNode*, HostNode*) {
  return 0;
}
// Nothing has been put on the priority list when this returns false.
bool TagData::AddToExecution(HostNode*, void*) {
  return false;
}
void TagData::Detached(HostNode*, HostNode*) {}

}  // namespace host

// The host's node table: a node's kind, place and parameters.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"
#include "hostsim/scene/node_parameters.h"

namespace hostsim {

namespace {

HostContainer* NodeDataContainer(HostNode* node) {
  HostState& state = Enter("nodes.data_container");
  if (!CheckNode(state, node, "nodes.data_container")) return nullptr;
  // This is the node's own member and not a copy: writes through it change the node, and the
  // pointer is good only as long as the node is.
  return &node->data;
}

int32_t NodeTypeId(const HostNode* node) {
  HostState& state = Enter("nodes.type_id");
  if (!CheckNode(state, node, "nodes.type_id")) return 0;
  return TypeId(*node);
}

HostNode* NodeDocument(HostNode* node) {
  HostState& state = Enter("nodes.document");
  if (!CheckNode(state, node, "nodes.document")) return nullptr;
  return node->document;
}

HostNode* NodeTagObject(HostNode* tag) {
  HostState& state = Enter("nodes.tag_object");
  if (!CheckNode(state, tag, "nodes.tag_object")) return nullptr;
  // Stands for a tag that sits on no object, as one outside a scene does.
  if (state.Fails(FaultPoint::kTagObject)) return nullptr;
  // A live node of another kind gets null without a breach, the same answer as a tag on no object.
  return tag->type == NodeType::kTag ? tag->object : nullptr;
}

// Lets a run fail the reading of a document's time or frame rate apart from other reads. The same
// ids on a node that is no document count as kParameterGet.
FaultPoint ReadPoint(const HostNode& node, int32_t id) {
  if (node.type == NodeType::kDocument && id == HOST_DOC_CURRENT_TIME) return FaultPoint::kDocumentTimeRead;
  if (node.type == NodeType::kDocument && id == HOST_DOC_FRAME_RATE) return FaultPoint::kFrameRateRead;
  return FaultPoint::kParameterGet;
}

int32_t NodeGetParameter(HostNode* node, const HostParamId* id, HostValue* value, int32_t) {
  HostState& state = Enter("nodes.get_parameter");
  // The host's parameter access is a call on the node: without one it crashes.
  if (node == nullptr) {
    state.Breach("nodes.get_parameter: no node");
    return 0;
  }
  if (!CheckNode(state, node, "nodes.get_parameter") || !CheckParamId(state, id, "nodes.get_parameter") ||
      !CheckValue(state, value, "nodes.get_parameter")) {
    return 0;
  }
  // ReadPoint looks into the node and the id, so this must follow the checks above.
  if (state.Fails(ReadPoint(*node, FirstLevelId(*id)))) return 0;
  const std::optional<Datum> read = ReadParameter(*node, FirstLevelId(*id));
  // On this and every earlier failure the value keeps the datum it had, so the caller has to look
  // at the answer before using it.
  if (!read) return 0;
  value->datum = *read;
  return 1;
}

int32_t NodeSetParameter(HostNode* node, const HostParamId* id, const HostValue* value, int32_t) {
  HostState& state = Enter("nodes.set_parameter");
  // The host's parameter access is a call on the node: without one it crashes.
  if (node == nullptr) {
    state.Breach("nodes.set_parameter: no node");
    return 0;
  }
  if (!CheckNode(state, node, "nodes.set_parameter") || !CheckParamId(state, id, "nodes.set_parameter") ||
      !CheckValue(state, value, "nodes.set_parameter")) {
    return 0;
  }
  // Tested before the write, so a simulated failure leaves the node as it was.
  if (state.Fails(FaultPoint::kParameterSet)) return 0;
  if (!WriteParameter(*node, FirstLevelId(*id), value->datum)) return 0;
  // Reached only once the write has succeeded, so refused writes never show up in the record. What
  // is recorded is the datum the caller passed, not one read back from the node.
  state.RecordWrite(*node, FirstLevelId(*id), value->datum, WriteRoute::kSetParameter);
  return 1;
}

void NodeSetDirty(HostNode* node, int32_t flags) {
  HostState& state = Enter("nodes.set_dirty");
  if (!CheckNode(state, node, "nodes.set_dirty")) return;
  // The mark is only recorded; the node itself doesn't change. A node in no document is logged
  // with an empty document name.
  state.effects.Record(DirtyMark{node->name, node->document != nullptr ? node->document->name : "", flags});
}

void NodeReference(HostNode* node, HostNodeRef* ref) {
  HostState& state = Enter("nodes.reference");
  if (ref == nullptr) {
    state.Breach("nodes.reference: no reference to fill");
    return;
  }
  // A dead or foreign node is a breach, but the reference is still filled, as for null, so the
  // caller isn't left with whatever it held before.
  if (node != nullptr && !CheckNode(state, node, "nodes.reference")) node = nullptr;
  *ref = ReferenceTo(node);
}

HostNode* NodeResolve(const HostNodeRef* ref) {
  HostState& state = Enter("nodes.resolve");
  // A null reference answers null without a breach, unlike in nodes.reference, and doesn't count
  // towards the fault point.
  if (ref == nullptr || state.Fails(FaultPoint::kReferenceResolve)) return nullptr;
  return ResolveReference(*ref);
}

}  // namespace

const HostNodeTable& NodeTable() {
  // The order must follow the members of HostNodeTable. NodeDocument and NodeTagObject have the
  // same signature, so swapping them would compile and go unnoticed until a plug-in got the wrong
  // node.
  static const HostNodeTable table = {
      sizeof(HostNodeTable), NodeDataContainer, NodeTypeId,   NodeDocument,  NodeTagObject,
      NodeGetParameter,      NodeSetParameter,  NodeSetDirty, NodeReference, NodeResolve};
  return table;
}

}  // namespace hostsim

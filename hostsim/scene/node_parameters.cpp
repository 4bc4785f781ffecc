/*
 * Reads and writes a node's parameters by id, handling a document's current time and frame rate as
 * fields of the node and passing other ids to its container.
 */
#include "hostsim/scene/node_parameters.h"

#include "hostsim/scene/rational_time.h"

namespace hostsim {

std::optional<Datum> ReadParameter(const HostNode& node, int32_t id) {
  if (node.type == NodeType::kDocument) {
    if (id == HOST_DOC_CURRENT_TIME) return Datum{node.time};
    if (id == HOST_DOC_FRAME_RATE) return Datum{node.frame_rate};
  }
  Datum datum = node.data.GetData(id);
  // A sub-container or include list also comes back from GetData as no data, so callers see such
  // an id as absent.
  if (std::holds_alternative<std::monostate>(datum)) return std::nullopt;
  return datum;
}

std::optional<int32_t> IntParameterOf(const HostNode* node, int32_t id) {
  // Liveness is checked before the node is dereferenced, so a stale pointer gives nothing. A
  // stored real such as 2.0 gives nothing too, since no conversion is made.
  if (!Tracked<HostNode>::IsLive(node)) return std::nullopt;
  const std::optional<Datum> read = ReadParameter(*node, id);
  if (!read || !std::holds_alternative<int32_t>(*read)) return std::nullopt;
  return std::get<int32_t>(*read);
}

bool WriteParameter(HostNode& node, int32_t id, const Datum& datum) {
  if (node.type == NodeType::kDocument) {
    if (id == HOST_DOC_CURRENT_TIME) {
      if (!std::holds_alternative<HostTime>(datum)) return false;
      // The pair is stored in lowest terms, so 10/30 is kept as 1/3.
      node.time = ReducedTime(std::get<HostTime>(datum));
      return true;
    }
    if (id == HOST_DOC_FRAME_RATE) {
      if (!std::holds_alternative<int32_t>(datum)) return false;
      node.frame_rate = std::get<int32_t>(datum);
      return true;
    }
  }
  if (node.type == NodeType::kTrack) return false;
  if (const auto* value = std::get_if<int32_t>(&datum)) {
    node.data.SetInt(id, *value);
  } else if (const auto* real = std::get_if<double>(&datum)) {
    node.data.SetReal(id, *real);
  } else if (const auto* text = std::get_if<std::string>(&datum)) {
    node.data.SetString(id, *text);
  } else {
    return false;
  }
  return true;
}

}  // namespace hostsim

// Node parameters as get/set parameter see them: a document's current time
// (1000, a time pair kept exactly as given) and frame rate (1001, an
// integer); every other parameter of a node lives in its container.
#ifndef KESTROVE_HOSTSIM_NODE_PARAMETERS_H
#define KESTROVE_HOSTSIM_NODE_PARAMETERS_H

#include <cstdint>
#include <optional>

#include "hostsim/scene/datum.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

// Nothing when the node has no such parameter.
std::optional<Datum> ReadParameter(const HostNode& node, int32_t id);
// False when the node has no such parameter or the datum is of the wrong type.
bool WriteParameter(HostNode& node, int32_t id, const Datum& datum);
// A live node's integer parameter as the host holds it (objects: 901/902
// are 2 until written); nothing for a node that is not live.
std::optional<int32_t> IntParameterOf(const HostNode* node, int32_t id);

}  // namespace hostsim

#endif

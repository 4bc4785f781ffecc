/*
 * Finds the current host state for a table function and tells whether a handle may be used. Enter
 * comes first, as the checks report their breaches to the state it returns. The checks share one
 * pattern: null answers false silently, a live handle answers true, and anything else is a breach
 * that answers false. The caller then gives its own failure answer.
 */
#include "hostsim/abi/table_checks.h"

namespace hostsim {

// Notes a breach for a call at the wrong time but still returns the state, so the calling function
// carries on.
HostState& Enter(const char* function) {
  HostState& state = CurrentHostState();
  // Refusal is tested first, so that a call after a refused load is reported as that and not as a
  // library that is not loaded.
  if (state.lifecycle.refused()) {
    state.Breach(std::string(function) + " called after the plug-in refused its load");
  } else if (!state.lifecycle.TablesOpen()) {
    state.Breach(std::string(function) + " called while the library is not loaded");
  }
  return state;
}

bool CheckString(HostState& state, const HostString* string, const char* function) {
  if (string == nullptr) return false;
  if (state.strings.Contains(string)) return true;
  state.Breach(std::string(function) + ": the string is not live");
  return false;
}

bool CheckFilename(HostState& state, const HostFilename* name, const char* function) {
  if (name == nullptr) return false;
  if (state.filenames.Contains(name)) return true;
  state.Breach(std::string(function) + ": the file name is not live");
  return false;
}

bool CheckValue(HostState& state, const HostValue* value, const char* function) {
  if (value == nullptr) return false;
  if (state.values.Contains(value)) return true;
  state.Breach(std::string(function) + ": the value is not live");
  return false;
}

bool CheckParamId(HostState& state, const HostParamId* id, const char* function) {
  if (id == nullptr) return false;
  if (state.param_ids.Contains(id)) return true;
  state.Breach(std::string(function) + ": the parameter id is not live");
  return false;
}

// Containers and nodes are looked up through Tracked rather than in a list of the state, so the
// state serves only to report the breach.
bool CheckContainer(HostState& state, const HostContainer* container, const char* function) {
  if (container == nullptr) return false;
  if (Tracked<HostContainer>::IsLive(container)) return true;
  state.Breach(std::string(function) + ": the container is not live (its owner is gone)");
  return false;
}

bool CheckNode(HostState& state, const HostNode* node, const char* function) {
  if (node == nullptr) return false;
  if (Tracked<HostNode>::IsLive(node)) return true;
  state.Breach(std::string(function) + ": the node is not live");
  return false;
}

// Liveness comes first, because type and name may only be read from a live node. A null node fails
// silently, while a live one of another type is a breach.
bool CheckNodeOfType(HostState& state, const HostNode* node, NodeType type, const char* function) {
  if (!CheckNode(state, node, function)) return false;
  if (node->type == type) return true;
  state.Breach(std::string(function) + ": node " + node->name + " is of the wrong kind");
  return false;
}

bool CheckBitmap(HostState& state, const HostBitmap* bitmap, const char* function) {
  if (bitmap == nullptr) return false;
  if (state.bitmaps.Contains(bitmap)) return true;
  state.Breach(std::string(function) + ": the bitmap is not live");
  return false;
}

}  // namespace hostsim

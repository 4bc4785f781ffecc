/*
 * Tests the calls a plug-in makes into the host's tables. Enter fetches the current host state and
 * notes a call made at the wrong time. The Check functions then test each pointer argument: null
 * gives a quiet false, and a pointer that is not live gives false with a breach that names the
 * table function. They only report, so it is up to the caller to stop on false.
 */
#include "hostsim/abi/table_checks.h"

namespace hostsim {

// A call at the wrong time is recorded but not stopped: the state is returned either way. Refusal
// is tested first, so such a call gets the more exact of the two messages and only one breach.
HostState& Enter(const char* function) {
  HostState& s = CurrentHostState();
  if (s.lifecycle.refused()) {
    s.Breach(std::string(function) + " called after the plug-in refused its load");
  } else if (!s.lifecycle.TablesOpen()) {
    s.Breach(std::string(function) + " called while the library is not loaded");
  }
  return s;
}

bool CheckString(HostState& s, const HostString* string, const char* function) {
  if (string == nullptr) return false;
  // Looks the pointer up among the strings the host holds, without reading through it, as it may
  // point to freed memory.
  if (s.strings.Contains(string)) return true;
  s.Breach(std::string(function) + ": the string is not live");
  return false;
}

bool CheckFilename(HostState& s, const HostFilename* name, const char* function) {
  if (name == nullptr) return false;
  if (s.filenames.Contains(name)) return true;
  s.Breach(std::string(function) + ": the file name is not live");
  return false;
}

bool CheckValue(HostState& s, const HostValue* value, const char* function) {
  if (value == nullptr) return false;
  if (s.values.Contains(value)) return true;
  s.Breach(std::string(function) + ": the value is not live");
  return false;
}

bool CheckParamId(HostState& s, const HostParamId* id, const char* function) {
  if (id == nullptr) return false;
  if (s.param_ids.Contains(id)) return true;
  s.Breach(std::string(function) + ": the parameter id is not live");
  return false;
}

bool CheckContainer(HostState& s, const HostContainer* container, const char* function) {
  if (container == nullptr) return false;
  // Containers and nodes are looked up through Tracked and not in a collection of the host state.
  if (Tracked<HostContainer>::IsLive(container)) return true;
  s.Breach(std::string(function) + ": the container is not live (its owner is gone)");
  return false;
}

bool CheckNode(HostState& s, const HostNode* node, const char* function) {
  if (node == nullptr) return false;
  if (Tracked<HostNode>::IsLive(node)) return true;
  s.Breach(std::string(function) + ": the node is not live");
  return false;
}

bool CheckNodeOfType(HostState& s, const HostNode* node, NodeType type, const char* function) {
  // Liveness comes first because type and name are read from the node below. A dead node therefore
  // gets one breach, not two.
  if (!CheckNode(s, node, function)) return false;
  if (node->type == type) return true;
  s.Breach(std::string(function) + ": node " + node->name + " is of the wrong kind");
  return false;
}

bool CheckBitmap(HostState& s, const HostBitmap* bitmap, const char* function) {
  if (bitmap == nullptr) return false;
  if (s.bitmaps.Contains(bitmap)) return true;
  s.Breach(std::string(function) + ": the bitmap is not live");
  return false;
}

}  // namespace hostsim

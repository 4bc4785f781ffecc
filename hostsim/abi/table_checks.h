// What every function of the host's tables does first: find the live host
// (a breach when the tables are used outside the load and the end that
// balances it) and check the handles it is given.
//
// A null handle is what a failed create gave the plug-in: it gets the
// failure answer and is no breach. A handle that is not null but not live is one.
#ifndef KESTROVE_HOSTSIM_ABI_TABLE_CHECKS_H
#define KESTROVE_HOSTSIM_ABI_TABLE_CHECKS_H

#include <string>

#include "hostsim/abi/host_state.h"

namespace hostsim {

HostState& Enter(const char* function);
bool CheckString(HostState& state, const HostString* string, const char* function);
bool CheckFilename(HostState& state, const HostFilename* name, const char* function);
bool CheckValue(HostState& state, const HostValue* value, const char* function);
bool CheckParamId(HostState& state, const HostParamId* id, const char* function);
bool CheckContainer(HostState& state, const HostContainer* container, const char* function);
bool CheckNode(HostState& state, const HostNode* node, const char* function);
bool CheckNodeOfType(HostState& state, const HostNode* node, NodeType type, const char* function);
bool CheckBitmap(HostState& state, const HostBitmap* bitmap, const char* function);

// Destroys an object the host made for the plug-in; a breach for one it
// destroyed already, never made, or made for itself.
template <typename T>
bool DestroyMadeForPlugin(HostState& state, OwnedHandles<T>& handles, const T* object, const char* function) {
  if (object == nullptr) return false;
  if (!handles.Contains(object)) {
    state.Breach(std::string(function) + ": destroyed twice, or never made by the host");
    return false;
  }
  if (!object->made_for_plugin) {
    state.Breach(std::string(function) + ": the host's own object");
    return false;
  }
  handles.Destroy(object);
  return true;
}

}  // namespace hostsim

#endif

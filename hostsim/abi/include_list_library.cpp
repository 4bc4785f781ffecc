// The host's include-list library.
#include "hostsim/abi/host_tables.h"

#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// ---- include lists -----------------------------------------------------------

bool CheckIncludeList(HostState& state, const HostIncludeList* list, const char* function) {
  // A null list fails without a breach. Any other pointer must pass the liveness test before its
  // entries are read, since the list belongs to an owner that may be gone while the plug-in still
  // holds the address.
  if (list == nullptr) return false;
  if (Tracked<HostIncludeList>::IsLive(list)) return true;
  state.Breach(std::string(function) + ": the include list is not live (its owner is gone)");
  return false;
}

int32_t IncludeListCount(const HostIncludeList* list) {
  HostState& state = Enter("include_lists.count");
  // The fault point comes last, so only calls with a live list count. All three functions share
  // kIncludeList: a count call followed by an object_at call passes it twice. The 0 answered here
  // looks the same as an empty list.
  if (!CheckIncludeList(state, list, "include_lists.count") || state.Fails(FaultPoint::kIncludeList))
    return 0;
  // No document is involved, so this is the number of entries as stored, with none of them
  // resolved.
  return static_cast<int32_t>(list->entries.size());
}

HostNode* IncludeListObjectAt(const HostIncludeList* list, HostNode* document, int32_t index) {
  HostState& state = Enter("include_lists.object_at");
  if (!CheckIncludeList(state, list, "include_lists.object_at") ||
      !CheckNode(state, document, "include_lists.object_at") || state.Fails(FaultPoint::kIncludeList)) {
    return nullptr;
  }
  return IncludedObjectAt(*list, document, index);
}

int32_t IncludeListPositionOf(const HostIncludeList* list, HostNode* document, const HostNode* object) {
  HostState& state = Enter("include_lists.position_of");
  if (!CheckIncludeList(state, list, "include_lists.position_of") ||
      !CheckNode(state, document, "include_lists.position_of") || state.Fails(FaultPoint::kIncludeList)) {
    // Failure is -1 and not the 0 that count uses, as 0 can be a position.
    return -1;
  }
  return IncludedObjectPosition(*list, document, object);
}

}  // namespace

const HostIncludeListLibrary& IncludeListLibraryTable() {
  static const HostIncludeListLibrary table = {sizeof(HostIncludeListLibrary), IncludeListCount,
                                               IncludeListObjectAt, IncludeListPositionOf};
  return table;
}

}  // namespace hostsim

// The host's calls into a plug-in's tags through the record the plug-in
// registered: a tag made by allocate and init, released by free and release,
// evaluated by execute, its data written and read on a host stream. The
// facade and the documents (copies, files, renders) share these, so each
// call is made in one place, with the strict host's checks.
#ifndef KESTROVE_HOSTSIM_ABI_TAG_CALLS_H
#define KESTROVE_HOSTSIM_ABI_TAG_CALLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/abi/host_state.h"

namespace hostsim {

bool IsLiveOfType(const HostNode* node, NodeType type);
std::vector<HostNode*> ObjectsOf(const HostNode* document);
std::vector<HostNode*> TagsOf(const HostNode* object);

// Allocates an instance through the registered record and runs its init
// entry. The tag is called name (empty: its plug-in's name) from the start,
// so that what init does is seen done by it. Null (with a host message)
// when allocate gives null or init fails.
HostNode* CreateTag(HostState& state, HostNode* object, int32_t plugin_id, const std::string& name = {});
// Deletes a document, object, tag or track; tag instances are released first.
void DeleteNode(HostState& state, HostNode* node);
// The registered plug-in of a tag that may be called; null (with a breach) otherwise.
const RegisteredPlugin* CallableTag(HostState& state, HostNode* tag, const char* action);

// Animates every object's tracks at the current time, then runs, object by
// object, each tag's execute entry.
void Evaluate(HostState& state, HostNode* document);

// The write and read entries on a host stream. read_position, when given,
// gets the byte of bytes at which the read entry stopped.
int32_t WriteTag(HostState& state, HostNode* tag, std::vector<uint8_t>* bytes);
int32_t ReadTag(HostState& state, HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level,
                int64_t* read_position);

}  // namespace hostsim

#endif

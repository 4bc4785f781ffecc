// Copies of objects and whole documents, made the way the host makes them:
// containers and tracks copied deeply, and each tag copied by allocating a
// new instance through the plug-in's record, running its init entry, giving
// it the old tag's container and then calling the copy_to entry from the old
// instance to the new one. A copy that any tag refuses is no copy at all.
#ifndef KESTROVE_HOSTSIM_NODE_COPIES_H
#define KESTROVE_HOSTSIM_NODE_COPIES_H

#include <map>
#include <string>
#include <vector>

#include "hostsim/scene/scene.h"

namespace hostsim {

struct HostState;

// Objects of a copied document and their copies: include list entries that
// name one of them name its copy instead.
using CopiedObjects = std::map<const HostNode*, HostNode*>;

// Replaces to's elements with a deep copy of from's (to keeps its owner).
void CopyContainer(const HostContainer& from, HostContainer& to, const CopiedObjects& copied);

// A copy of object named name at the end of its document, its tags named
// tag_names in the order of object's tags (a tag past its end keeps the name
// of the tag it copies). Null, with error and a host message, when a tag's
// copy fails; nothing of the copy stays.
HostNode* DuplicateObject(HostState& state, HostNode& object, const std::string& name,
                          const std::vector<std::string>& tag_names, std::string* error);

// A new document named name holding a copy of every object of document, with
// its time and frame rate; the tags keep their names. Null as DuplicateObject.
HostNode* CopyDocument(HostState& state, HostNode& document, const std::string& name, std::string* error);

}  // namespace hostsim

#endif

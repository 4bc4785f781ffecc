/*
 * Fills nodes that the scene has just made empty: an object gets its container first, then its
 * tracks, then its tags, and a document does this for each of its objects. One map from source
 * objects to their copies is handed down to each container, so that a reference to a copied object
 * can be swapped for its copy. When a tag fails, false and a reason travel back up to the public
 * function, which passes the half-filled copy to Refuse; a caller therefore gets a full copy or
 * null.
 */
#include "hostsim/documents/node_copies.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/tag_calls.h"

namespace hostsim {

namespace {

// A reference that resolves to no object in the map is kept as it stands, so it goes on naming
// what it named before.
HostNodeRef CopiedReference(const HostNodeRef& ref, const CopiedObjects& copied) {
  const auto found = copied.find(ResolveReference(ref));
  return found == copied.end() ? ref : ReferenceTo(found->second);
}

void CopyTracks(HostState& state, const HostNode& source, HostNode& copy) {
  for (const std::unique_ptr<HostNode>& track : source.tracks) {
    // Allocating and inserting are two steps: a track that is allocated but not inserted stays
    // pending in the scene, and Host::Shutdown reports it.
    HostNode* copied_track = state.scene.AllocateTrack(copy, track->track_id);
    state.scene.InsertTrack(copy, copied_track);
    for (const std::unique_ptr<HostKey>& key : track->curve->keys) {
      HostKey& copied_key = AddKey(*copied_track->curve, key->time);
      copied_key.value = key->value;
      copied_key.has_value = key->has_value;
    }
  }
}

// False with error when the host cannot make the tag's instance or the
// plug-in's copy_to entry refuses. The copy is called name.
bool CopyTag(HostState& state, HostNode& tag, HostNode& copy, const CopiedObjects& copied,
             const std::string& name, std::string* error) {
  const std::string what = "tag \"" + tag.name + "\" of object \"" + tag.object->name + "\"";
  const RegisteredPlugin* plugin = state.plugins.Find(tag.plugin_id);
  // A plug-in id that is not registered gives null here as well, so the check below covers both
  // failures and plugin is known to be non-null after it.
  HostNode* copied_tag = plugin != nullptr ? CreateTag(state, &copy, tag.plugin_id, name) : nullptr;
  if (copied_tag == nullptr) {
    *error = what + ": the host could not create its new instance";
    return false;
  }
  // Copied before copy_to runs, so that the plug-in's entry finds the new tag's parameters in
  // place, its include lists already naming the copies.
  CopyContainer(tag.data, copied_tag->data, copied);
  // The entry is optional: without one the container copy is enough and the tag counts as copied.
  // An answer of 0 is the refusal.
  if (plugin->record.copy_to != nullptr &&
      plugin->record.copy_to(tag.instance, copied_tag->instance, &tag, copied_tag, 0) == 0) {
    *error = what + ": its copy_to entry answered false";
    return false;
  }
  return true;
}

// Fills copy, a new object, from source. Its tags are named as tag_names
// says, in source's order; those past its end keep their names.
bool CopyObjectContents(HostState& state, const HostNode& source, HostNode& copy, const CopiedObjects& copied,
                        const std::vector<std::string>& tag_names, std::string* error) {
  CopyContainer(source.data, copy.data, copied);
  CopyTracks(state, source, copy);
  for (size_t index = 0; index < source.tags.size(); ++index) {
    HostNode& tag = *source.tags[index];
    // With two names for three tags, indexes 0 and 1 take the given names and index 2 keeps its
    // own.
    const std::string& name = index < tag_names.size() ? tag_names[index] : tag.name;
    if (!CopyTag(state, tag, copy, copied, name, error)) return false;
  }
  return true;
}

// Takes an object or a document. The host message goes out even when error is null, and the null
// result lets a caller return this call directly.
HostNode* Refuse(HostState& state, HostNode* copy, const std::string& what, const std::string& reason,
                 std::string* error) {
  DeleteNode(state, copy);
  const std::string text = what + " refused: " + reason;
  state.Message(text);
  if (error != nullptr) *error = text;
  return nullptr;
}

}  // namespace

// The two containers must be different ones: to is cleared first, which would empty the source
// too. Nested containers are copied by recursion with the same map.
void CopyContainer(const HostContainer& from, HostContainer& to, const CopiedObjects& copied) {
  to.elements.clear();
  for (const auto& [id, element] : from.elements) {
    if (const auto* sub = std::get_if<std::unique_ptr<HostContainer>>(&element)) {
      CopyContainer(**sub, to.EnsureSubContainer(id), copied);
    } else if (const auto* list = std::get_if<std::unique_ptr<HostIncludeList>>(&element)) {
      HostIncludeList& copied_list = to.EnsureIncludeList(id);
      for (const HostNodeRef& ref : (*list)->entries)
        copied_list.entries.push_back(CopiedReference(ref, copied));
    } else if (const auto* value = std::get_if<int32_t>(&element)) {
      to.SetInt(id, *value);
    } else if (const auto* real = std::get_if<double>(&element)) {
      to.SetReal(id, *real);
    } else if (const auto* text = std::get_if<std::string>(&element)) {
      to.SetString(id, *text);
    }
  }
}

HostNode* DuplicateObject(HostState& state, HostNode& object, const std::string& name,
                          const std::vector<std::string>& tag_names, std::string* error) {
  HostNode* copy = state.scene.CreateObject(*object.document, name);
  std::string reason;
  // The empty map keeps each include list entry as it is, so an entry that names the object itself
  // still names the original and not the copy.
  if (!CopyObjectContents(state, object, *copy, {}, tag_names, &reason)) {
    return Refuse(state, copy, "copy of object \"" + object.name + "\"", reason, error);
  }
  return copy;
}

HostNode* CopyDocument(HostState& state, HostNode& document, const std::string& name, std::string* error) {
  HostNode* copy = state.scene.CreateDocument(name);
  // Set before any tag is made, so that the plug-in's entries already run in a document with the
  // source's time and frame rate.
  copy->time = document.time;
  copy->frame_rate = document.frame_rate;
  // Every object exists before any container is copied, so that include
  // lists can name the copies.
  CopiedObjects copied;
  for (const std::unique_ptr<HostNode>& object : document.objects) {
    copied[object.get()] = state.scene.CreateObject(*copy, object->name);
  }
  CopyContainer(document.data, copy->data, copied);
  std::string reason;
  for (const std::unique_ptr<HostNode>& object : document.objects) {
    if (!CopyObjectContents(state, *object, *copied[object.get()], copied, {}, &reason)) {
      return Refuse(state, copy, "copy of document \"" + document.name + "\"", reason, error);
    }
  }
  return copy;
}

}  // namespace hostsim

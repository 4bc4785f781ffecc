/*
 * Builds and edits the scene held in HostState and works its tags as a user would. The editing
 * calls check that a node is live and of the right type, and record a breach when it is not. Calls
 * into a plug-in first go through CallableTag, which gives the registered record or null. The
 * include list methods share one path: IncludeListParameter picks the id, EditableIncludeList
 * finds or makes the list, and the public methods change it.
 */
#include "hostsim/host_scene.h"

#include <algorithm>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/document_store.h"
#include "hostsim/documents/node_copies.h"
#include "hostsim/scene/node_parameters.h"

namespace hostsim {

HostNode* HostScene::CreateDocument(const std::string& name) {
  return state_.scene.CreateDocument(name);
}

HostNode* HostScene::CreateObject(HostNode* document, const std::string& name) {
  // Liveness comes first, so the type of a deleted node is never read. The other checks of this
  // shape rely on the same order.
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_.Breach("CreateObject: not a live document");
    return nullptr;
  }
  return state_.scene.CreateObject(*document, name);
}

HostNode* HostScene::CreateTag(HostNode* object, int32_t plugin_id, const std::string& name) {
  return hostsim::CreateTag(state_, object, plugin_id, name);
}

void HostScene::DeleteNode(HostNode* node) {
  hostsim::DeleteNode(state_, node);
}

bool HostScene::IsLive(const HostNode* node) const {
  return Tracked<HostNode>::IsLive(node);
}

std::vector<HostNode*> HostScene::Documents() const {
  return state_.scene.Documents();
}

std::vector<HostNode*> HostScene::Objects(const HostNode* document) const {
  return ObjectsOf(document);
}

std::vector<HostNode*> HostScene::Tags(const HostNode* object) const {
  return TagsOf(object);
}

HostNode* HostScene::FindObject(const HostNode* document, const std::string& name) const {
  // A document that is not live simply finds nothing; no breach is recorded for a lookup.
  if (!IsLive(document)) return nullptr;
  return Scene::FindObject(*document, name);
}

HostNode* HostScene::FindTag(const HostNode* document, const std::string& name) const {
  if (!IsLive(document)) return nullptr;
  return Scene::FindTag(*document, name);
}

void* HostScene::TagInstance(const HostNode* tag) const {
  return IsLive(tag) ? tag->instance : nullptr;
}

std::optional<int32_t> HostScene::IntParameter(const HostNode* node, int32_t id) const {
  return IntParameterOf(node, id);
}

std::vector<TrackView> HostScene::Tracks(const HostNode* object) const {
  std::vector<TrackView> views;
  if (!IsLive(object)) return views;
  for (const auto& track : object->tracks) {
    TrackView view;
    // Only the first level of the id is kept, so tracks that differ at a deeper level show the
    // same parameter_id.
    view.parameter_id = FirstLevelId(track->track_id);
    // A key without a value is listed too, with has_value false, so the view has as many keys as
    // the curve.
    for (const auto& key : track->curve->keys) view.keys.push_back({key->time, key->value, key->has_value});
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<ContainerEntry> HostScene::ContainerEntries(const HostNode* tag) const {
  std::vector<ContainerEntry> entries;
  for (const int32_t id : tag->data.Keys()) {
    ContainerEntry entry;
    entry.id = id;
    if (const HostIncludeList* list = tag->data.IncludeList(id)) {
      entry.is_include_list = true;
      // Entries that do not resolve keep their place: a list of three whose second object was
      // deleted gives an object, null, an object.
      for (size_t index = 0; index < list->entries.size(); ++index)
        entry.objects.push_back(IncludedObjectAt(*list, tag->document, static_cast<int32_t>(index)));
    } else {
      entry.value = tag->data.GetData(id);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

const std::string& HostScene::Name(const HostNode* node) const {
  // The node must be live, as it is read without a check. The returned reference is to the node's
  // own name, so copy it if it must outlast the node or a rename.
  return node->name;
}

void HostScene::Rename(HostNode* node, const std::string& name) {
  Scene::Rename(*node, name);
}

HostNode* HostScene::DocumentOf(const HostNode* node) const {
  return node->document;
}

HostNode* HostScene::ObjectOf(const HostNode* tag) const {
  return tag->object;
}

int32_t HostScene::FrameRate(const HostNode* document) const {
  return document->frame_rate;
}

HostNodeRef HostScene::Reference(HostNode* node) const {
  return ReferenceTo(node);
}

HostNode* HostScene::Resolve(const HostNodeRef& reference) const {
  return ResolveReference(reference);
}

void HostScene::SetTagParameter(HostNode* tag, int32_t id, int32_t value) {
  if (!IsLive(tag) || tag->type != NodeType::kTag) {
    state_.Breach("SetTagParameter: not a live tag");
    return;
  }
  tag->data.SetInt(id, value);
  // Recorded under the user route, which keeps this write apart from those made by other routes.
  state_.RecordWrite(*tag, id, value, WriteRoute::kUser);
}

void HostScene::SetObjectParameter(HostNode* object, int32_t id, int32_t value) {
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_.Breach("SetObjectParameter: not a live object");
    return;
  }
  // An object's value goes through WriteParameter as a Datum, where a tag's is put straight into
  // its container.
  WriteParameter(*object, id, Datum(value));
  state_.RecordWrite(*object, id, value, WriteRoute::kUser);
}

int32_t HostScene::PressButton(HostNode* tag, int32_t button_id) {
  const RegisteredPlugin* plugin = CallableTag(state_, tag, "PressButton");
  // The message entry is optional in a record. Without it the answer is false and nothing is sent.
  if (plugin == nullptr || plugin->record.message == nullptr) return HOST_ANSWER_FALSE;
  // The id is added to the host's own store for the length of the call and destroyed right after
  // it, so the plug-in must not keep the pointer.
  const HostParamId* id = state_.param_ids.Add(std::make_unique<HostParamId>(OneLevelId(button_id)));
  HostButtonMessage message{id};
  const int32_t answer = plugin->record.message(tag->instance, tag, HOST_MESSAGE_BUTTON_COMMAND, &message);
  state_.param_ids.Destroy(id);
  return answer;
}

int32_t HostScene::SendMessage(HostNode* tag, int32_t type, void* data) {
  const RegisteredPlugin* plugin = CallableTag(state_, tag, "SendMessage");
  if (plugin == nullptr || plugin->record.message == nullptr) return HOST_ANSWER_FALSE;
  return plugin->record.message(tag->instance, tag, type, data);
}

std::optional<int32_t> HostScene::IncludeListParameter(const HostNode* tag,
                                                       std::optional<int32_t> parameter_id) {
  // An id given by the caller is used as it stands, without a look at the description.
  if (parameter_id) return parameter_id;
  const DescriptionResource* resource = state_.descriptions.Find(tag->plugin_id);
  if (resource != nullptr) {
    // The first match in the description's order wins: with include lists 1005 and then 1002, the
    // answer is 1005.
    for (const DescriptionParameter& parameter : resource->parameters) {
      if (parameter.kind == ParameterKind::kIncludeList) return parameter.id;
    }
  }
  state_.Message("include list edit: the tag's registered description has no include list");
  return std::nullopt;
}

HostIncludeList* HostScene::EditableIncludeList(HostNode* tag, std::optional<int32_t> parameter_id,
                                                bool create) {
  if (!IsLive(tag) || tag->type != NodeType::kTag) {
    state_.Breach("include list edit: not a live tag");
    return nullptr;
  }
  const std::optional<int32_t> id = IncludeListParameter(tag, parameter_id);
  if (!id) return nullptr;
  // With create, a missing list is added to the container. Without it, a missing list gives null
  // and the container is left alone, so removing from a tag that has no list does not give it one.
  return create ? &tag->data.EnsureIncludeList(*id) : tag->data.IncludeList(*id);
}

void HostScene::SetIncludeList(HostNode* tag, const std::vector<HostNode*>& objects,
                               std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, true);
  if (list == nullptr) return;
  list->entries.clear();
  // Each object passes the check in AppendToIncludeList, so A, a deleted object and B leave A and
  // B in the list and one breach. With no objects the tag keeps an empty list, whereas
  // DropIncludeList takes the list away.
  for (HostNode* object : objects) AppendToIncludeList(tag, object, parameter_id);
}

void HostScene::AppendToIncludeList(HostNode* tag, HostNode* object, std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, true);
  if (list == nullptr) return;
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_.Breach("include list edit: not a live object");
    return;
  }
  // Held as a reference, not a pointer, so the entry stops resolving once the object is deleted.
  // Duplicates are kept: appending an object twice gives two entries.
  list->entries.push_back(ReferenceTo(object));
}

void HostScene::RemoveFromIncludeList(HostNode* tag, HostNode* object, std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, false);
  if (list == nullptr) return;
  // Every entry that resolves to the object goes: A, B, A without A leaves B. A null object
  // matches the entries that no longer resolve, and so clears those out.
  std::erase_if(list->entries, [object](const HostNodeRef& ref) { return ResolveReference(ref) == object; });
}

void HostScene::DropIncludeList(HostNode* tag, std::optional<int32_t> parameter_id) {
  if (EditableIncludeList(tag, parameter_id, false) == nullptr) return;
  // The check above has already found an id for this tag, so the optional holds a value here.
  tag->data.Remove(*IncludeListParameter(tag, parameter_id));
}

Panel HostScene::BuildPanel(HostNode* tag, std::optional<int32_t> requested_id, int32_t requested_data_type,
                            int32_t requested_creator) {
  Panel panel;
  const RegisteredPlugin* plugin = CallableTag(state_, tag, "BuildPanel");
  // The panel returned here has built still false, which tells a tag with no description entry
  // from one whose hook ran.
  if (plugin == nullptr || plugin->record.get_description == nullptr) return panel;
  HostDescription description;
  if (requested_id)
    description.requested = state_.param_ids.Add(
        std::make_unique<HostParamId>(OneLevelId(*requested_id, requested_data_type, requested_creator)));
  // Set only around the hook, so that the host's side can reach the description being built. It
  // points to a local and must be cleared before this method returns.
  state_.building_description = &description;
  panel.built = true;
  panel.hook_answer = plugin->record.get_description(tag->instance, tag, &description, &panel.flags);
  state_.building_description = nullptr;
  // A hook that loaded no description leaves the parameters empty, though the panel still counts
  // as built and carries the hook's answer and flags.
  if (description.loaded) {
    if (const DescriptionResource* resource = state_.descriptions.Find(description.type_id)) {
      panel.parameters = ReadPanelParameters(description, *resource, *tag);
    }
  }
  // Destroyed only after the panel is read, because the description passed to ReadPanelParameters
  // still points to it.
  if (description.requested != nullptr) state_.param_ids.Destroy(description.requested);
  return panel;
}

Panel HostScene::BuildPanelOnCopy(HostNode* tag, std::optional<int32_t> requested_id, std::string* error) {
  if (CallableTag(state_, tag, "BuildPanelOnCopy") == nullptr) return {};
  // This text serves a tag that is on no object. For a tag that has one, CopyDocument is given the
  // same string for its own reason.
  std::string reason = "tag \"" + tag->name + "\" is on no object, so no copy of a document holds it";
  HostNode* copy = nullptr;
  if (tag->object != nullptr)
    copy = CopyDocument(state_, *tag->document, tag->document->name + " (panel)", &reason);
  if (copy == nullptr) {
    if (error != nullptr) *error = reason;
    return {};
  }
  const HostNode& document = *tag->document;
  // The copy keeps the document's order of objects and of each object's tags.
  const auto object_at = std::find_if(document.objects.begin(), document.objects.end(),
                                      [tag](const auto& object) { return object.get() == tag->object; });
  const auto tag_at = std::find_if(tag->object->tags.begin(), tag->object->tags.end(),
                                   [tag](const auto& candidate) { return candidate.get() == tag; });
  // Positions in the original pick out the copy's nodes: the tag at index 1 of the object at index
  // 2 is found as tag 1 of object 2 in the copy.
  HostNode& copied_object = *copy->objects[static_cast<size_t>(object_at - document.objects.begin())];
  HostNode* copied_tag = copied_object.tags[static_cast<size_t>(tag_at - tag->object->tags.begin())].get();
  hostsim::Evaluate(state_, copy);
  Panel panel = BuildPanel(copied_tag, requested_id);
  // The copied tag goes with its document, so the panel has to be built before this.
  hostsim::DeleteNode(state_, copy);
  return panel;
}

HostNode* HostScene::DuplicateObject(HostNode* object, const std::string& name, std::string* error,
                                     const std::vector<std::string>& tag_names) {
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_.Breach("DuplicateObject: not a live object");
    return nullptr;
  }
  // The free function takes the tag names before error, the reverse of this method's order.
  return hostsim::DuplicateObject(state_, *object, name, tag_names, error);
}

}  // namespace hostsim

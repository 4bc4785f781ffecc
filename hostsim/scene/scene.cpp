/*
 * Builds, indexes, looks up and deletes the nodes of the scene tree. The scene owns documents and
 * tracks not yet inserted, and below them each node owns its children through unique pointers, so
 * addresses stay fixed while ownership moves. Each document also keeps raw pointers to its objects
 * and tags by name, and creation, renaming and deletion must keep these in step with the tree.
 * Weak references check both liveness and serial before they give a node back.
 */
#include "hostsim/scene/scene.h"

#include <algorithm>

namespace hostsim {

namespace {

uint64_t NextSerial() {
  // Counting starts at 1, so the serial 0 of a null reference belongs to no node. The counter is
  // not reset by Clear, so references taken earlier stay dead.
  static uint64_t last = 0;
  return ++last;
}

std::unique_ptr<HostNode> NewNode(NodeType type, const std::string& name) {
  auto node = std::make_unique<HostNode>();
  node->type = type;
  node->serial = NextSerial();
  node->name = name;
  // The container's back pointer holds because the node stays at its heap address when its
  // unique_ptr moves between lists.
  node->data.owner = node.get();
  return node;
}

bool EraseNode(std::vector<std::unique_ptr<HostNode>>& nodes, const HostNode* node) {
  const auto found = std::find_if(nodes.begin(), nodes.end(),
                                  [node](const std::unique_ptr<HostNode>& n) { return n.get() == node; });
  if (found == nodes.end()) return false;
  nodes.erase(found);
  return true;
}

// The index of node's names that it is in: its document's objects or tags.
std::unordered_multimap<std::string, HostNode*>* NameIndexOf(HostNode& node) {
  // Documents and tracks are in no index, and a track still pending has no document to ask.
  if (node.document == nullptr || node.document == &node) return nullptr;
  if (node.type == NodeType::kObject) return &node.document->objects_by_name;
  if (node.type == NodeType::kTag) return &node.document->tags_by_name;
  return nullptr;
}

// Finds the entry through the node's current name, so it has to run before the name changes and
// before the node is destroyed.
void Unindex(HostNode& node) {
  std::unordered_multimap<std::string, HostNode*>* index = NameIndexOf(node);
  if (index == nullptr) return;
  const auto [first, last] = index->equal_range(node.name);
  for (auto entry = first; entry != last; ++entry) {
    // Names can repeat, so the entry is matched by address. With two objects called "Cube",
    // erasing by name would drop both.
    if (entry->second == &node) {
      index->erase(entry);
      return;
    }
  }
}

void Index(HostNode& node) {
  if (std::unordered_multimap<std::string, HostNode*>* index = NameIndexOf(node))
    index->emplace(node.name, &node);
}

// Nodes are added at the end of their lists and never moved, and serials
// grow: the first in document order is the one made first.
HostNode* FirstMade(const std::unordered_multimap<std::string, HostNode*>& index, const std::string& name) {
  HostNode* first = nullptr;
  const auto [begin, end] = index.equal_range(name);
  for (auto entry = begin; entry != end; ++entry) {
    // A multimap gives equal names in no useful order, so the smallest serial decides: of serials
    // 9 and 4, the node with 4 is returned.
    if (first == nullptr || entry->second->serial < first->serial) first = entry->second;
  }
  return first;
}

}  // namespace

HostNode* Scene::FindObject(const HostNode& document, const std::string& name) {
  return FirstMade(document.objects_by_name, name);
}

HostNode* Scene::FindTag(const HostNode& document, const std::string& name) {
  return FirstMade(document.tags_by_name, name);
}

// The order matters: the old entry is removed while the old name can still find it, and the new
// one is added under the new name. Tracks are in no index, so assigning their name is enough.
void Scene::Rename(HostNode& node, const std::string& name) {
  Unindex(node);
  node.name = name;
  Index(node);
  for (const std::unique_ptr<HostNode>& track : node.tracks) track->name = name;
}

HostNodeRef ReferenceTo(HostNode* node) {
  if (node == nullptr) return HostNodeRef{nullptr, 0};
  return HostNodeRef{node, node->serial};
}

HostNode* ResolveReference(const HostNodeRef& ref) {
  // The address must be known to be live before its serial is read. The serial then tells the
  // original node from a later one at the same address.
  if (!Tracked<HostNode>::IsLive(ref.node) || ref.node->serial != ref.serial) return nullptr;
  return ref.node;
}

HostNode* IncludedObjectAt(const HostIncludeList& list, const HostNode* document, int32_t index) {
  // The sign is tested first because a negative index cast to size_t would become a huge number.
  if (index < 0 || static_cast<size_t>(index) >= list.entries.size()) return nullptr;
  HostNode* object = ResolveReference(list.entries[static_cast<size_t>(index)]);
  if (object == nullptr || object->type != NodeType::kObject || object->document != document) return nullptr;
  return object;
}

int32_t IncludedObjectPosition(const HostIncludeList& list, const HostNode* document,
                               const HostNode* object) {
  // Entries that no longer resolve also give null, so without this test a null object would match
  // the first dead entry.
  if (object == nullptr) return -1;
  for (size_t index = 0; index < list.entries.size(); ++index) {
    if (IncludedObjectAt(list, document, static_cast<int32_t>(index)) == object)
      return static_cast<int32_t>(index);
  }
  return -1;
}

int32_t TypeId(const HostNode& node) {
  switch (node.type) {
    case NodeType::kDocument:
      return kDocumentTypeId;
    case NodeType::kObject:
      return kObjectTypeId;
    case NodeType::kTag:
      return node.plugin_id;
    case NodeType::kTrack:
      return kTrackTypeId;
  }
  return 0;
}

HostNode* Scene::CreateDocument(const std::string& name) {
  auto document = NewNode(NodeType::kDocument, name);
  document->document = document.get();
  documents_.push_back(std::move(document));
  // The local pointer is empty after the move, so the result is taken from the list.
  return documents_.back().get();
}

HostNode* Scene::CreateObject(HostNode& document, const std::string& name) {
  auto object = NewNode(NodeType::kObject, name);
  object->document = &document;
  // Both settings are written at creation, so reading them on a fresh object finds an integer
  // instead of nothing.
  object->data.SetInt(HOST_OBJECT_SHOW_IN_EDITOR, HOST_SHOW_DEFAULT);
  object->data.SetInt(HOST_OBJECT_SHOW_IN_RENDER, HOST_SHOW_DEFAULT);
  Index(*object);
  document.objects.push_back(std::move(object));
  return document.objects.back().get();
}

HostNode* Scene::AddTag(HostNode& object, const std::string& name, int32_t plugin_id, void* instance) {
  auto tag = NewNode(NodeType::kTag, name);
  tag->document = object.document;
  tag->object = &object;
  tag->plugin_id = plugin_id;
  tag->instance = instance;
  // Index reads the type, name and document, so it comes after the document is set. Without that
  // the tag would be left out of the lookup.
  Index(*tag);
  object.tags.push_back(std::move(tag));
  return object.tags.back().get();
}

// The track starts with an empty curve and no document or object. It stays in the pending list,
// owned by the scene, until InsertTrack or Delete takes it out.
HostNode* Scene::AllocateTrack(const HostNode& object, const HostParamId& id) {
  auto track = NewNode(NodeType::kTrack, object.name);
  track->track_id = id;
  track->track_id.made_for_plugin = false;
  track->curve = std::make_unique<HostCurve>();
  track->curve->track = track.get();
  pending_tracks_.push_back(std::move(track));
  return pending_tracks_.back().get();
}

bool Scene::IsPendingTrack(const HostNode* track) const {
  return std::any_of(pending_tracks_.begin(), pending_tracks_.end(),
                     [track](const std::unique_ptr<HostNode>& t) { return t.get() == track; });
}

bool Scene::InsertTrack(HostNode& object, HostNode* track) {
  const auto found = std::find_if(pending_tracks_.begin(), pending_tracks_.end(),
                                  [track](const std::unique_ptr<HostNode>& t) { return t.get() == track; });
  if (found == pending_tracks_.end()) return false;
  // Ownership is taken out before the slot is erased, otherwise the erase would destroy the track.
  // The caller's pointer stays valid through the move.
  std::unique_ptr<HostNode> owned = std::move(*found);
  pending_tracks_.erase(found);
  owned->document = object.document;
  owned->object = &object;
  // The name is taken again because the object may have been renamed since the allocation, or may
  // not be the one the track was allocated for.
  owned->name = object.name;
  object.tracks.push_back(std::move(owned));
  return true;
}

HostNode* Scene::FindTrack(const HostNode& object, const HostParamId& id) const {
  for (const std::unique_ptr<HostNode>& track : object.tracks) {
    // Only first levels are compared, so ids that differ at deeper levels find the same track.
    if (FirstLevelId(track->track_id) == FirstLevelId(id)) return track.get();
  }
  return nullptr;
}

// The pointers are borrowed and last only until their tags are deleted. Tracks hold no tags, so
// they give an empty list.
std::vector<HostNode*> Scene::TagsUnder(HostNode& node) const {
  std::vector<HostNode*> tags;
  switch (node.type) {
    case NodeType::kDocument:
      for (const std::unique_ptr<HostNode>& object : node.objects) {
        for (const std::unique_ptr<HostNode>& tag : object->tags) tags.push_back(tag.get());
      }
      break;
    case NodeType::kObject:
      for (const std::unique_ptr<HostNode>& tag : node.tags) tags.push_back(tag.get());
      break;
    case NodeType::kTag:
      tags.push_back(&node);
      break;
    case NodeType::kTrack:
      break;
  }
  return tags;
}

void Scene::Delete(HostNode* node) {
  switch (node->type) {
    case NodeType::kDocument:
      // The name indexes are members of the document and go with it, so nothing has to be
      // unindexed here.
      EraseNode(documents_, node);
      break;
    case NodeType::kObject:
      // The object's tags are destroyed with it, but their entries sit in the document's index,
      // which lives on. They are removed first so that no dangling pointer is left for FindTag.
      for (const std::unique_ptr<HostNode>& tag : node->tags) Unindex(*tag);
      Unindex(*node);
      EraseNode(node->document->objects, node);
      break;
    case NodeType::kTag:
      Unindex(*node);
      EraseNode(node->object->tags, node);
      break;
    case NodeType::kTrack:
      // The pending list is tried first because a pending track has no object. Only when it is not
      // found there is the owning object's list used.
      if (!EraseNode(pending_tracks_, node)) EraseNode(node->object->tracks, node);
      break;
  }
}

void Scene::Clear() {
  documents_.clear();
  pending_tracks_.clear();
}

std::vector<HostNode*> Scene::Documents() const {
  std::vector<HostNode*> documents;
  for (const std::unique_ptr<HostNode>& document : documents_) documents.push_back(document.get());
  return documents;
}

}  // namespace hostsim

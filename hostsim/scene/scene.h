// The scene model: documents hold objects, objects hold tags and tracks. All
// four are one node kind with a type, so the plug-in sees one handle type.
// Each node has a serial unique for the life of the process; weak references
// pair the address with it, so a reused address never resolves.
#ifndef KESTROVE_HOSTSIM_SCENE_H
#define KESTROVE_HOSTSIM_SCENE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/animation.h"
#include "hostsim/scene/containers.h"
#include "hostsim/scene/live_registry.h"
#include "hostsim/scene/values.h"

namespace hostsim {

enum class NodeType { kDocument, kObject, kTag, kTrack };

// Type ids of the host's own node kinds; a tag answers its plug-in's id.
inline constexpr int32_t kDocumentTypeId = 100;
inline constexpr int32_t kObjectTypeId = 200;
inline constexpr int32_t kTrackTypeId = 300;

}  // namespace hostsim

struct HostNode : hostsim::Tracked<HostNode> {
  hostsim::NodeType type = hostsim::NodeType::kObject;
  uint64_t serial = 0;
  std::string name;
  HostContainer data;
  HostNode* document = nullptr;  // a document names itself; null for a track not yet inserted
  HostNode* object = nullptr;    // the object of a tag or an inserted track

  // Documents.
  std::vector<std::unique_ptr<HostNode>> objects;
  // Their objects and their objects' tags by name, for lookups that scan
  // nothing; a name a file repeats has several.
  std::unordered_multimap<std::string, HostNode*> objects_by_name;
  std::unordered_multimap<std::string, HostNode*> tags_by_name;
  HostTime time{0, 1};  // stored as given
  int32_t frame_rate = 30;

  // Objects.
  std::vector<std::unique_ptr<HostNode>> tags;
  std::vector<std::unique_ptr<HostNode>> tracks;

  // Tags.
  int32_t plugin_id = 0;
  void* instance = nullptr;

  // Tracks.
  HostParamId track_id;
  std::unique_ptr<HostCurve> curve;
};

namespace hostsim {

HostNodeRef ReferenceTo(HostNode* node);
// The node, or null once it was deleted (also when its address was reused).
HostNode* ResolveReference(const HostNodeRef& ref);
int32_t TypeId(const HostNode& node);

// Include-list entries resolved in a document.
// The object at index, resolved in document; null when out of range, deleted,
// or in another document.
HostNode* IncludedObjectAt(const HostIncludeList& list, const HostNode* document, int32_t index);
// The first position whose entry resolves to object in document, or -1.
int32_t IncludedObjectPosition(const HostIncludeList& list, const HostNode* document, const HostNode* object);

class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  HostNode* CreateDocument(const std::string& name);
  HostNode* CreateObject(HostNode& document, const std::string& name);
  HostNode* AddTag(HostNode& object, const std::string& name, int32_t plugin_id, void* instance);

  // A new track, held by the scene until it is inserted into an object.
  HostNode* AllocateTrack(const HostNode& object, const HostParamId& id);
  bool IsPendingTrack(const HostNode* track) const;
  // Moves a pending track onto object; false when track is not pending.
  bool InsertTrack(HostNode& object, HostNode* track);
  // The first of object's tracks whose first level id matches id's.
  HostNode* FindTrack(const HostNode& object, const HostParamId& id) const;
  // The first object, or tag, of document called name, in document order; null for none.
  static HostNode* FindObject(const HostNode& document, const std::string& name);
  static HostNode* FindTag(const HostNode& document, const std::string& name);
  // An object's tracks are named after it, and take its new name.
  static void Rename(HostNode& node, const std::string& name);

  // Every tag in or under node, for releasing their instances before a delete.
  std::vector<HostNode*> TagsUnder(HostNode& node) const;
  // Deletes node with everything it holds.
  void Delete(HostNode* node);
  void Clear();

  std::vector<HostNode*> Documents() const;
  size_t PendingTrackCount() const { return pending_tracks_.size(); }

 private:
  std::vector<std::unique_ptr<HostNode>> documents_;
  std::vector<std::unique_ptr<HostNode>> pending_tracks_;
};

}  // namespace hostsim

#endif

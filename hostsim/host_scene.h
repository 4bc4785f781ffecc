// The stand-in host's facade, the scene and its nodes: documents, objects,
// tags and their tracks made, found, named and deleted; a tag worked as a
// user works it (its parameters, buttons, include lists and panel); an
// object copied with its tags.
#ifndef KESTROVE_HOSTSIM_HOST_SCENE_H
#define KESTROVE_HOSTSIM_HOST_SCENE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/panel.h"

namespace hostsim {

struct HostState;

struct KeyView {
  HostTime time{0, 1};
  int32_t value = 0;
  bool has_value = false;
};

struct TrackView {
  int32_t parameter_id = 0;
  bool has_curve = true;
  std::vector<KeyView> keys;  // in time order
};

// A value a tag's container holds: an include list's objects, or any other datum.
struct ContainerEntry {
  int32_t id = 0;
  bool is_include_list = false;
  Datum value;  // none for an include list
  // In list order; null for an entry that no longer resolves in the tag's document.
  std::vector<HostNode*> objects;
};

class HostScene {
 public:
  HostScene(const HostScene&) = delete;
  HostScene& operator=(const HostScene&) = delete;

  // ---- nodes ----
  HostNode* CreateDocument(const std::string& name);
  HostNode* CreateObject(HostNode* document, const std::string& name);
  // Allocates an instance through the registered record and runs its init
  // entry; the tag is called name (empty: its plug-in's name). Null (with a
  // host message) when allocate gives null or init fails.
  HostNode* CreateTag(HostNode* object, int32_t plugin_id, const std::string& name = {});
  // Deletes a document, object, tag or track; tag instances are released first.
  void DeleteNode(HostNode* node);
  bool IsLive(const HostNode* node) const;
  std::vector<HostNode*> Documents() const;
  std::vector<HostNode*> Objects(const HostNode* document) const;
  std::vector<HostNode*> Tags(const HostNode* object) const;
  // The first object, or tag, of document called name, in document order;
  // null for none. Neither scans the document.
  HostNode* FindObject(const HostNode* document, const std::string& name) const;
  HostNode* FindTag(const HostNode* document, const std::string& name) const;
  // The instance the host hands to the record's entries for a tag, or null.
  void* TagInstance(const HostNode* tag) const;
  // A node's integer parameter as the host holds it (objects: 901/902 are 2 until written).
  std::optional<int32_t> IntParameter(const HostNode* node, int32_t id) const;
  std::vector<TrackView> Tracks(const HostNode* object) const;
  // Every value of the tag's container, in id order.
  std::vector<ContainerEntry> ContainerEntries(const HostNode* tag) const;
  // A copy of object with its container, tracks and tags, named name, at the
  // end of its document; the copies of its tags are named tag_names in their
  // order (by default, as the tags they copy). Null (with error and a host
  // message) when a tag's copy is refused, and then nothing of the copy stays.
  HostNode* DuplicateObject(HostNode* object, const std::string& name, std::string* error = nullptr,
                            const std::vector<std::string>& tag_names = {});

  // ---- a node's place and name ----
  const std::string& Name(const HostNode* node) const;
  // An object's tracks are named after it, and take its new name.
  void Rename(HostNode* node, const std::string& name);
  // The document a node is in (a document's is itself); null for a track not inserted.
  HostNode* DocumentOf(const HostNode* node) const;
  // The object a tag sits on; null for none.
  HostNode* ObjectOf(const HostNode* tag) const;
  int32_t FrameRate(const HostNode* document) const;
  // A reference that resolves to the node until it is deleted, and to null
  // after that, even when its address is reused.
  HostNodeRef Reference(HostNode* node) const;
  HostNode* Resolve(const HostNodeRef& reference) const;

  // ---- tags, as a user works them ----
  // Straight into the tag's container.
  void SetTagParameter(HostNode* tag, int32_t id, int32_t value);
  // An object's parameter as a user sets it in the panel, such as 901 or 902.
  void SetObjectParameter(HostNode* object, int32_t id, int32_t value);
  // Message 18 with a one-level id of the button; answers the message entry's answer.
  int32_t PressButton(HostNode* tag, int32_t button_id);
  int32_t SendMessage(HostNode* tag, int32_t type, void* data);
  // The include list is the tag's parameter parameter_id or, by default, the
  // first include-list parameter of the description its type registered
  // (none: a host message, and nothing changes).
  void SetIncludeList(HostNode* tag, const std::vector<HostNode*>& objects,
                      std::optional<int32_t> parameter_id = std::nullopt);
  void AppendToIncludeList(HostNode* tag, HostNode* object,
                           std::optional<int32_t> parameter_id = std::nullopt);
  void RemoveFromIncludeList(HostNode* tag, HostNode* object,
                             std::optional<int32_t> parameter_id = std::nullopt);
  // Takes the include list out of the container: the tag then has none.
  void DropIncludeList(HostNode* tag, std::optional<int32_t> parameter_id = std::nullopt);
  // Builds the description (whole, or for one parameter), runs the tag's
  // get_description entry and reads the panel back. A single parameter is
  // asked for by a one-level id with the given data type and creator.
  Panel BuildPanel(HostNode* tag, std::optional<int32_t> requested_id = std::nullopt,
                   int32_t requested_data_type = 0, int32_t requested_creator = 0);
  // The panel a look at the tag shows, built on the tag's copy in a throwaway
  // copy of its document (made as a render's is, evaluated once at the
  // document's time, as the host evaluates after a change, then deleted).
  // Of the tag's own hooks only copy_to, which reads it, is called: what its
  // description hook would write at a build (a selection reset pending after
  // a removal) is left for its next build on the tag itself. Not built, with
  // error, when the document cannot be copied.
  Panel BuildPanelOnCopy(HostNode* tag, std::optional<int32_t> requested_id = std::nullopt,
                         std::string* error = nullptr);

 protected:
  explicit HostScene(HostState& state) : state_(state) {}
  ~HostScene() = default;

 private:
  std::optional<int32_t> IncludeListParameter(const HostNode* tag, std::optional<int32_t> parameter_id);
  HostIncludeList* EditableIncludeList(HostNode* tag, std::optional<int32_t> parameter_id, bool create);

  HostState& state_;
};

}  // namespace hostsim

#endif

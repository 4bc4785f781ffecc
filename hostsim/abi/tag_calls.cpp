/*
 * Runs a plug-in's tags through the function pointers in its registered record, from allocation to
 * release. Execute, write and read calls first pass through CallableTag, which answers null when
 * the tag may not be called. Creation adds the node to the scene before init runs; deletion hands
 * the instance back to the plug-in while its node still exists, and only then drops the node.
 * state.live_instances rises after a successful allocate and falls in ReleaseTag, so those two
 * steps must stay paired.
 */
#include "hostsim/abi/tag_calls.h"

#include "hostsim/scene/animation.h"
#include "hostsim/scene/node_parameters.h"

namespace hostsim {

// Liveness is tested first, so that type is not read through a pointer to a node that is gone.
bool IsLiveOfType(const HostNode* node, NodeType type) {
  return Tracked<HostNode>::IsLive(node) && node->type == type;
}

// A snapshot of borrowed pointers: the document keeps ownership, and later additions or deletions
// do not show in the list. A document that is not live gives an empty list, with no breach
// recorded.
std::vector<HostNode*> ObjectsOf(const HostNode* document) {
  std::vector<HostNode*> objects;
  if (!Tracked<HostNode>::IsLive(document)) return objects;
  for (const auto& object : document->objects) objects.push_back(object.get());
  return objects;
}

std::vector<HostNode*> TagsOf(const HostNode* object) {
  std::vector<HostNode*> tags;
  if (!Tracked<HostNode>::IsLive(object)) return tags;
  for (const auto& tag : object->tags) tags.push_back(tag.get());
  return tags;
}

HostNode* CreateTag(HostState& state, HostNode* object, int32_t plugin_id, const std::string& name) {
  if (!IsLiveOfType(object, NodeType::kObject)) {
    state.Breach("CreateTag: not a live object");
    return nullptr;
  }
  const RegisteredPlugin* plugin = state.plugins.Find(plugin_id);
  if (plugin == nullptr) {
    state.Message("no plug-in registered as " + IntegerText(plugin_id));
    return nullptr;
  }
  // Checked before allocate, so a refused entry runs no plug-in code and leaves nothing to undo.
  if (const std::string breach = state.lifecycle.CheckTagEntry(); !breach.empty()) {
    state.Breach(breach);
    return nullptr;
  }
  void* instance = plugin->record.allocate();
  if (instance == nullptr) {
    state.Message("tag " + plugin->name + " not created on " + object->name + ": allocate answered null");
    return nullptr;
  }
  ++state.live_instances;
  HostNode* tag = state.scene.AddTag(*object, name.empty() ? plugin->name : name, plugin_id, instance);
  if (plugin->record.init != nullptr && plugin->record.init(instance, tag) == 0) {
    state.Message("tag " + plugin->name + " not created on " + object->name + ": init answered false");
    // The instance is already counted and in the scene, so a failed init needs the full deletion:
    // ReleaseTag gives the instance back and lowers the count again.
    DeleteNode(state, tag);
    return nullptr;
  }
  return tag;
}

namespace {

// A null instance means there is nothing left to release, so a repeated call neither reaches the
// plug-in nor lowers the count twice. Once the library is closed the record's pointers lead to
// unloaded code, so that case records a breach instead of calling them.
void ReleaseTag(HostState& state, HostNode* tag) {
  if (tag->instance == nullptr) return;
  const RegisteredPlugin* plugin = state.plugins.Find(tag->plugin_id);
  if (!state.library.IsOpen()) {
    state.Breach("tag " + tag->name + " deleted after its library was unloaded");
  } else if (plugin != nullptr) {
    // The optional free entry still needs a whole instance, so it must come before release.
    if (plugin->record.free != nullptr) plugin->record.free(tag->instance, tag);
    plugin->record.release(tag->instance);
  }
  tag->instance = nullptr;
  --state.live_instances;
}

}  // namespace

void DeleteNode(HostState& state, HostNode* node) {
  if (!Tracked<HostNode>::IsLive(node)) {
    state.Breach("DeleteNode: the node is not live");
    return;
  }
  for (HostNode* tag : state.scene.TagsUnder(*node)) ReleaseTag(state, tag);
  state.scene.Delete(node);
}

void Evaluate(HostState& state, HostNode* document) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    state.Breach("Evaluate: not a live document");
    return;
  }
  const std::vector<HostNode*> objects = ObjectsOf(document);
  // Animation is written for all objects before the first tag executes, so a tag on the first
  // object already sees the last object's values for this time. A track without a value leaves its
  // parameter as it was.
  for (HostNode* object : objects) {
    for (const auto& track : object->tracks) {
      const std::optional<int32_t> value = AnimatedValueAt(*track->curve, document->time);
      if (!value) continue;
      const int32_t id = FirstLevelId(track->track_id);
      object->data.SetInt(id, *value);
      state.RecordWrite(*object, id, *value, WriteRoute::kAnimation);
    }
  }
  for (HostNode* object : objects) {
    // The object list predates the execute calls. If one of them deletes a later object, TagsOf
    // gives an empty list for it; a deleted tag of the current object is stopped by CallableTag.
    for (HostNode* tag : TagsOf(object)) {
      const RegisteredPlugin* plugin = CallableTag(state, tag, "Evaluate");
      if (plugin != nullptr && plugin->record.execute != nullptr) {
        plugin->record.execute(tag->instance, tag, document, object);
      }
    }
  }
}

const RegisteredPlugin* CallableTag(HostState& state, HostNode* tag, const char* action) {
  if (!IsLiveOfType(tag, NodeType::kTag)) {
    state.Breach(std::string(action) + ": not a live tag");
    return nullptr;
  }
  if (const std::string breach = state.lifecycle.CheckTagEntry(); !breach.empty()) {
    state.Breach(breach);
    return nullptr;
  }
  // Each tag has an instance of its own, and its release clears it here.
  if (tag->instance == nullptr) {
    state.Breach(std::string(action) + ": the tag's instance was released");
    return nullptr;
  }
  return state.plugins.Find(tag->plugin_id);
}

int32_t WriteTag(HostState& state, HostNode* tag, std::vector<uint8_t>* bytes) {
  const RegisteredPlugin* plugin = CallableTag(state, tag, "WriteTag");
  if (plugin == nullptr || plugin->record.write == nullptr) return HOST_ANSWER_FALSE;
  HostStream stream;
  // active_stream points at a local, so it must be cleared before this function returns.
  state.active_stream = &stream;
  const int32_t answer = plugin->record.write(tag->instance, tag, &stream);
  state.active_stream = nullptr;
  // The bytes are handed over whatever the entry answered; when no call could be made, the
  // caller's vector stays untouched.
  if (bytes != nullptr) *bytes = std::move(stream.bytes);
  return answer;
}

int32_t ReadTag(HostState& state, HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level,
                int64_t* read_position) {
  const RegisteredPlugin* plugin = CallableTag(state, tag, "ReadTag");
  if (plugin == nullptr || plugin->record.read == nullptr) return HOST_ANSWER_FALSE;
  HostStream stream;
  stream.bytes = bytes;
  stream.writing = false;
  state.active_stream = &stream;
  const int32_t answer = plugin->record.read(tag->instance, tag, &stream, level);
  state.active_stream = nullptr;
  if (read_position != nullptr) *read_position = static_cast<int64_t>(stream.position);
  return answer;
}

}  // namespace hostsim

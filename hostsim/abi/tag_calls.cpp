#include "hostsim/abi/tag_calls.h"

#include "hostsim/scene/animation.h"
#include "hostsim/scene/node_parameters.h"

namespace hostsim {

bool IsLiveOfType(const HostNode* node, NodeType type) {
  return Tracked<HostNode>::IsLive(node) && node->type == type;
}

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

HostNode* CreateTag(HostState& s, HostNode* object, int32_t plugin_id, const std::string& name) {
  if (!IsLiveOfType(object, NodeType::kObject)) {
    s.Breach("CreateTag: not a live object");
    return nullptr;
  }
  const RegisteredPlugin* plugin = s.plugins.Find(plugin_id);
  if (plugin == nullptr) {
    s.Message("no plug-in registered as " + IntegerText(plugin_id));
    return nullptr;
  }
  if (const std::string breach = s.lifecycle.CheckTagEntry(); !breach.empty()) {
    s.Breach(breach);
    return nullptr;
  }
  void* instance = plugin->record.allocate();
  if (instance == nullptr) {
    s.Message("tag " + plugin->name + " not created on " + object->name + ": allocate answered null");
    return nullptr;
  }
  ++s.live_instances;
  HostNode* tag = s.scene.AddTag(*object, name.empty() ? plugin->name : name, plugin_id, instance);
  if (plugin->record.init != nullptr && plugin->record.init(instance, tag) == 0) {
    s.Message("tag " + plugin->name + " not created on " + object->name + ": init answered false");
    DeleteNode(s, tag);
    return nullptr;
  }
  return tag;
}

namespace {

void ReleaseTag(HostState& s, HostNode* tag) {
  if (tag->instance == nullptr) return;
  const RegisteredPlugin* plugin = s.plugins.Find(tag->plugin_id);
  if (!s.library.IsOpen()) {
    s.Breach("tag " + tag->name + " deleted after its library was unloaded");
  } else if (plugin != nullptr) {
    if (plugin->record.free != nullptr) plugin->record.free(tag->instance, tag);
    plugin->record.release(tag->instance);
  }
  tag->instance = nullptr;
  --s.live_instances;
}

}  // namespace

void DeleteNode(HostState& s, HostNode* node) {
  if (!Tracked<HostNode>::IsLive(node)) {
    s.Breach("DeleteNode: the node is not live");
    return;
  }
  for (HostNode* tag : s.scene.TagsUnder(*node)) ReleaseTag(s, tag);
  s.scene.Delete(node);
}

void Evaluate(HostState& s, HostNode* document) {
  if (!IsLiveOfType(document, NodeType::kDocument)) {
    s.Breach("Evaluate: not a live document");
    return;
  }
  const std::vector<HostNode*> objects = ObjectsOf(document);
  for (HostNode* object : objects) {
    for (const auto& track : object->tracks) {
      const std::optional<int32_t> value = AnimatedValueAt(*track->curve, document->time);
      if (!value) continue;
      const int32_t id = FirstLevelId(track->track_id);
      object->data.SetInt(id, *value);
      s.RecordWrite(*object, id, *value, WriteRoute::kAnimation);
    }
  }
  for (HostNode* object : objects) {
    for (HostNode* tag : TagsOf(object)) {
      const RegisteredPlugin* plugin = CallableTag(s, tag, "Evaluate");
      if (plugin != nullptr && plugin->record.execute != nullptr) {
        plugin->record.execute(tag->instance, tag, document, object);
      }
    }
  }
}

const RegisteredPlugin* CallableTag(HostState& s, HostNode* tag, const char* action) {
  if (!IsLiveOfType(tag, NodeType::kTag)) {
    s.Breach(std::string(action) + ": not a live tag");
    return nullptr;
  }
  if (const std::string breach = s.lifecycle.CheckTagEntry(); !breach.empty()) {
    s.Breach(breach);
    return nullptr;
  }
  // Each tag has an instance of its own, and its release clears it here.
  if (tag->instance == nullptr) {
    s.Breach(std::string(action) + ": the tag's instance was released");
    return nullptr;
  }
  return s.plugins.Find(tag->plugin_id);
}

int32_t WriteTag(HostState& s, HostNode* tag, std::vector<uint8_t>* bytes) {
  const RegisteredPlugin* plugin = CallableTag(s, tag, "WriteTag");
  if (plugin == nullptr || plugin->record.write == nullptr) return HOST_ANSWER_FALSE;
  HostStream stream;
  s.active_stream = &stream;
  const int32_t answer = plugin->record.write(tag->instance, tag, &stream);
  s.active_stream = nullptr;
  if (bytes != nullptr) *bytes = std::move(stream.bytes);
  return answer;
}

int32_t ReadTag(HostState& s, HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level,
                int64_t* read_position) {
  const RegisteredPlugin* plugin = CallableTag(s, tag, "ReadTag");
  if (plugin == nullptr || plugin->record.read == nullptr) return HOST_ANSWER_FALSE;
  HostStream stream;
  stream.bytes = bytes;
  stream.writing = false;
  s.active_stream = &stream;
  const int32_t answer = plugin->record.read(tag->instance, tag, &stream, level);
  s.active_stream = nullptr;
  if (read_position != nullptr) *read_position = static_cast<int64_t>(stream.position);
  return answer;
}

}  // namespace hostsim

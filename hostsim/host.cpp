#include "hostsim/host.h"

#include <algorithm>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/host_tables.h"
#include "hostsim/abi/play_loop.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/document_store.h"
#include "hostsim/documents/node_copies.h"
#include "hostsim/scene/node_parameters.h"
#include "hostsim/scene/rational_time.h"

namespace hostsim {

Host::Host(HostOptions options) : state_(std::make_unique<HostState>(std::move(options))) {
  SetCurrentHostState(state_.get());
}

Host::~Host() {
  Shutdown();
  SetCurrentHostState(nullptr);
}

HostOptions& Host::options() {
  return state_->options;
}

// ---- the plug-in library ---------------------------------------------------

namespace {

// The system's file calls would stop at a NUL byte and reach another file.
bool HoldsNul(const std::filesystem::path& path, std::string* error) {
  if (path.native().find('\0') == std::filesystem::path::string_type::npos) return false;
  if (error != nullptr) *error = "the path holds a NUL byte, which no file name can";
  return true;
}

}  // namespace

bool Host::OpenLibrary(const std::filesystem::path& path, std::string* error) {
  HostState& s = *state_;
  if (HoldsNul(path, error)) return false;
  if (s.library.IsOpen()) CloseLibrary();
  if (!s.library.Open(path, s.options, error)) return false;
  auto name = std::make_unique<HostFilename>();
  std::error_code absolute_error;
  name->path = std::filesystem::absolute(path, absolute_error);
  if (absolute_error) name->path = path;
  s.library_path = s.filenames.Add(std::move(name));
  shut_down_ = false;
  return true;
}

const std::vector<std::string>& Host::LibraryLoadReport() const {
  return state_->library.load_report();
}

const std::vector<DataPages>& Host::ProtectedGlobalData() const {
  return state_->library.protected_pages();
}

int32_t Host::Load() {
  HostState& s = *state_;
  if (!s.library.IsOpen()) {
    s.Breach("load called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  if (CalledNoMore("load")) return HOST_ANSWER_UNKNOWN;
  if (!tables_) tables_ = std::make_unique<TableBlock>();
  tables_->Fill(s.options.interface_version, s.options.short_table);
  s.lifecycle.LoadCalled();
  void* path = s.options.pass_library_path ? s.library_path : nullptr;
  const int32_t answer = s.library.CallEntry(HOST_ACTION_LOAD, tables_->block(), nullptr, path);
  if (answer == HOST_ANSWER_REFUSED) {
    s.lifecycle.LoadRefused();
    s.Message("the plug-in refused its load: the host calls it no more");
  }
  return answer;
}

bool Host::CalledNoMore(const char* action) {
  if (!state_->lifecycle.refused()) return false;
  state_->Message(std::string(action) + " not called: the plug-in refused its load");
  return true;
}

int32_t Host::PluginMessage(int32_t message_id, void* data) {
  HostState& s = *state_;
  if (CalledNoMore("plug-in message")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckPluginMessage(); !breach.empty()) {
    s.Breach(breach);
    return HOST_ANSWER_UNKNOWN;
  }
  s.lifecycle.PluginMessageCalled(message_id);
  return s.library.CallEntry(HOST_ACTION_PLUGIN_MESSAGE,
                             reinterpret_cast<void*>(static_cast<intptr_t>(message_id)), data, nullptr);
}

int32_t Host::Start() {
  HostState& s = *state_;
  if (CalledNoMore("start")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckStart(); !breach.empty()) {
    s.Breach(breach);
    // Without a load the plug-in holds no tables; calling it would only crash.
    if (s.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  return s.library.CallEntry(HOST_ACTION_START, nullptr, nullptr, nullptr);
}

int32_t Host::End() {
  HostState& s = *state_;
  if (CalledNoMore("end")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckEnd(s.live_instances); !breach.empty()) {
    s.Breach(breach);
    if (s.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  const int32_t answer = s.library.CallEntry(HOST_ACTION_END, nullptr, nullptr, nullptr);
  s.lifecycle.EndReturned();
  return answer;
}

int32_t Host::CallEntry(int32_t action, void* p1, void* p2, void* p3) {
  HostState& s = *state_;
  if (!s.library.IsOpen()) {
    s.Breach("entry called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  return s.library.CallEntry(action, p1, p2, p3);
}

void Host::CloseLibrary() {
  HostState& s = *state_;
  if (!s.library.IsOpen()) return;
  if (const std::string breach = s.lifecycle.CheckLibraryClose(); !breach.empty()) s.Breach(breach);
  s.library.Close();
  s.filenames.Destroy(s.library_path);
  s.library_path = nullptr;
}

void Host::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  HostState& s = *state_;
  if (s.library.IsOpen()) {
    for (HostNode* document : s.scene.Documents()) hostsim::DeleteNode(s, document);
    while (s.lifecycle.loads() > 0) End();
    CloseLibrary();
  }
  if (const size_t pending = s.scene.PendingTrackCount(); pending > 0) {
    s.Message(IntegerText(static_cast<int64_t>(pending)) + " allocated tracks were never inserted");
  }
  s.scene.Clear();
}

const RegisteredPlugin* Host::FindPlugin(int32_t id) const {
  return state_->plugins.Find(id);
}

std::vector<const RegisteredPlugin*> Host::Plugins() const {
  return state_->plugins.All();
}

// ---- scene -----------------------------------------------------------------

HostNode* Host::CreateDocument(const std::string& name) {
  return state_->scene.CreateDocument(name);
}

HostNode* Host::CreateObject(HostNode* document, const std::string& name) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("CreateObject: not a live document");
    return nullptr;
  }
  return state_->scene.CreateObject(*document, name);
}

HostNode* Host::CreateTag(HostNode* object, int32_t plugin_id, const std::string& name) {
  return hostsim::CreateTag(*state_, object, plugin_id, name);
}

void Host::DeleteNode(HostNode* node) {
  hostsim::DeleteNode(*state_, node);
}

bool Host::IsLive(const HostNode* node) const {
  return Tracked<HostNode>::IsLive(node);
}

std::vector<HostNode*> Host::Documents() const {
  return state_->scene.Documents();
}

std::vector<HostNode*> Host::Objects(const HostNode* document) const {
  return ObjectsOf(document);
}

std::vector<HostNode*> Host::Tags(const HostNode* object) const {
  return TagsOf(object);
}

HostNode* Host::FindObject(const HostNode* document, const std::string& name) const {
  if (!IsLive(document)) return nullptr;
  return Scene::FindObject(*document, name);
}

HostNode* Host::FindTag(const HostNode* document, const std::string& name) const {
  if (!IsLive(document)) return nullptr;
  return Scene::FindTag(*document, name);
}

void* Host::TagInstance(const HostNode* tag) const {
  return IsLive(tag) ? tag->instance : nullptr;
}

std::optional<int32_t> Host::IntParameter(const HostNode* node, int32_t id) const {
  return IntParameterOf(node, id);
}

std::vector<TrackView> Host::Tracks(const HostNode* object) const {
  std::vector<TrackView> views;
  if (!IsLive(object)) return views;
  for (const auto& track : object->tracks) {
    TrackView view;
    view.parameter_id = FirstLevelId(track->track_id);
    for (const auto& key : track->curve->keys) view.keys.push_back({key->time, key->value, key->has_value});
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<ContainerEntry> Host::ContainerEntries(const HostNode* tag) const {
  std::vector<ContainerEntry> entries;
  for (const int32_t id : tag->data.Keys()) {
    ContainerEntry entry;
    entry.id = id;
    if (const HostIncludeList* list = tag->data.IncludeList(id)) {
      entry.is_include_list = true;
      for (size_t index = 0; index < list->entries.size(); ++index)
        entry.objects.push_back(IncludedObjectAt(*list, tag->document, static_cast<int32_t>(index)));
    } else {
      entry.value = tag->data.GetData(id);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

const std::string& Host::Name(const HostNode* node) const {
  return node->name;
}

void Host::Rename(HostNode* node, const std::string& name) {
  Scene::Rename(*node, name);
}

HostNode* Host::DocumentOf(const HostNode* node) const {
  return node->document;
}

HostNode* Host::ObjectOf(const HostNode* tag) const {
  return tag->object;
}

int32_t Host::FrameRate(const HostNode* document) const {
  return document->frame_rate;
}

HostNodeRef Host::Reference(HostNode* node) const {
  return ReferenceTo(node);
}

HostNode* Host::Resolve(const HostNodeRef& reference) const {
  return ResolveReference(reference);
}

// ---- documents -------------------------------------------------------------

void Host::SetTime(HostNode* document, HostTime time) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("SetTime: not a live document");
    return;
  }
  document->time = ReducedTime(time);
}

void Host::Evaluate(HostNode* document) {
  hostsim::Evaluate(*state_, document);
}

std::vector<ObjectTimeline> Host::PlayFrames(HostNode* document, int32_t first, int32_t last,
                                             const FrameObserver* observer) {
  return EvaluateFrames(*state_, document, first, last, observer);
}

void Host::SetFrameRate(HostNode* document, int32_t rate) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("SetFrameRate: not a live document");
    return;
  }
  document->frame_rate = rate;
}

// ---- tags ------------------------------------------------------------------

void Host::SetTagParameter(HostNode* tag, int32_t id, int32_t value) {
  if (!IsLive(tag) || tag->type != NodeType::kTag) {
    state_->Breach("SetTagParameter: not a live tag");
    return;
  }
  tag->data.SetInt(id, value);
  state_->RecordWrite(*tag, id, value, WriteRoute::kUser);
}

void Host::SetObjectParameter(HostNode* object, int32_t id, int32_t value) {
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_->Breach("SetObjectParameter: not a live object");
    return;
  }
  WriteParameter(*object, id, Datum(value));
  state_->RecordWrite(*object, id, value, WriteRoute::kUser);
}

int32_t Host::PressButton(HostNode* tag, int32_t button_id) {
  HostState& s = *state_;
  const RegisteredPlugin* plugin = CallableTag(*state_, tag, "PressButton");
  if (plugin == nullptr || plugin->record.message == nullptr) return HOST_ANSWER_FALSE;
  const HostParamId* id = s.param_ids.Add(std::make_unique<HostParamId>(OneLevelId(button_id)));
  HostButtonMessage message{id};
  const int32_t answer = plugin->record.message(tag->instance, tag, HOST_MESSAGE_BUTTON_COMMAND, &message);
  s.param_ids.Destroy(id);
  return answer;
}

int32_t Host::SendMessage(HostNode* tag, int32_t type, void* data) {
  const RegisteredPlugin* plugin = CallableTag(*state_, tag, "SendMessage");
  if (plugin == nullptr || plugin->record.message == nullptr) return HOST_ANSWER_FALSE;
  return plugin->record.message(tag->instance, tag, type, data);
}

std::optional<int32_t> Host::IncludeListParameter(const HostNode* tag, std::optional<int32_t> parameter_id) {
  if (parameter_id) return parameter_id;
  const DescriptionResource* resource = state_->descriptions.Find(tag->plugin_id);
  if (resource != nullptr) {
    for (const DescriptionParameter& parameter : resource->parameters) {
      if (parameter.kind == ParameterKind::kIncludeList) return parameter.id;
    }
  }
  state_->Message("include list edit: the tag's registered description has no include list");
  return std::nullopt;
}

HostIncludeList* Host::EditableIncludeList(HostNode* tag, std::optional<int32_t> parameter_id, bool create) {
  if (!IsLive(tag) || tag->type != NodeType::kTag) {
    state_->Breach("include list edit: not a live tag");
    return nullptr;
  }
  const std::optional<int32_t> id = IncludeListParameter(tag, parameter_id);
  if (!id) return nullptr;
  return create ? &tag->data.EnsureIncludeList(*id) : tag->data.IncludeList(*id);
}

void Host::SetIncludeList(HostNode* tag, const std::vector<HostNode*>& objects,
                          std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, true);
  if (list == nullptr) return;
  list->entries.clear();
  for (HostNode* object : objects) AppendToIncludeList(tag, object, parameter_id);
}

void Host::AppendToIncludeList(HostNode* tag, HostNode* object, std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, true);
  if (list == nullptr) return;
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_->Breach("include list edit: not a live object");
    return;
  }
  list->entries.push_back(ReferenceTo(object));
}

void Host::RemoveFromIncludeList(HostNode* tag, HostNode* object, std::optional<int32_t> parameter_id) {
  HostIncludeList* list = EditableIncludeList(tag, parameter_id, false);
  if (list == nullptr) return;
  std::erase_if(list->entries, [object](const HostNodeRef& ref) { return ResolveReference(ref) == object; });
}

void Host::DropIncludeList(HostNode* tag, std::optional<int32_t> parameter_id) {
  if (EditableIncludeList(tag, parameter_id, false) == nullptr) return;
  tag->data.Remove(*IncludeListParameter(tag, parameter_id));
}

Panel Host::BuildPanel(HostNode* tag, std::optional<int32_t> requested_id, int32_t requested_data_type,
                       int32_t requested_creator) {
  HostState& s = *state_;
  Panel panel;
  const RegisteredPlugin* plugin = CallableTag(*state_, tag, "BuildPanel");
  if (plugin == nullptr || plugin->record.get_description == nullptr) return panel;
  HostDescription description;
  if (requested_id)
    description.requested = s.param_ids.Add(
        std::make_unique<HostParamId>(OneLevelId(*requested_id, requested_data_type, requested_creator)));
  s.building_description = &description;
  panel.built = true;
  panel.hook_answer = plugin->record.get_description(tag->instance, tag, &description, &panel.flags);
  s.building_description = nullptr;
  if (description.loaded) {
    if (const DescriptionResource* resource = s.descriptions.Find(description.type_id)) {
      panel.parameters = ReadPanelParameters(description, *resource, *tag);
    }
  }
  if (description.requested != nullptr) s.param_ids.Destroy(description.requested);
  return panel;
}

Panel Host::BuildPanelOnCopy(HostNode* tag, std::optional<int32_t> requested_id, std::string* error) {
  HostState& s = *state_;
  if (CallableTag(s, tag, "BuildPanelOnCopy") == nullptr) return {};
  std::string reason = "tag \"" + tag->name + "\" is on no object, so no copy of a document holds it";
  HostNode* copy = nullptr;
  if (tag->object != nullptr)
    copy = CopyDocument(s, *tag->document, tag->document->name + " (panel)", &reason);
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
  HostNode& copied_object = *copy->objects[static_cast<size_t>(object_at - document.objects.begin())];
  HostNode* copied_tag = copied_object.tags[static_cast<size_t>(tag_at - tag->object->tags.begin())].get();
  hostsim::Evaluate(s, copy);
  Panel panel = BuildPanel(copied_tag, requested_id);
  hostsim::DeleteNode(s, copy);
  return panel;
}

int32_t Host::WriteTag(HostNode* tag, std::vector<uint8_t>* bytes) {
  return hostsim::WriteTag(*state_, tag, bytes);
}

int32_t Host::ReadTag(HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level,
                      int64_t* read_position) {
  return hostsim::ReadTag(*state_, tag, bytes, level, read_position);
}

// ---- copies, document files, renders ----------------------------------------

HostNode* Host::DuplicateObject(HostNode* object, const std::string& name, std::string* error,
                                const std::vector<std::string>& tag_names) {
  if (!IsLive(object) || object->type != NodeType::kObject) {
    state_->Breach("DuplicateObject: not a live object");
    return nullptr;
  }
  return hostsim::DuplicateObject(*state_, *object, name, tag_names, error);
}

bool Host::SaveDocument(HostNode* document, const std::filesystem::path& path, std::string* error) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("SaveDocument: not a live document");
    return false;
  }
  if (HoldsNul(path, error)) return false;
  return SaveDocumentFile(*state_, *document, path, error);
}

HostNode* Host::LoadDocument(const std::filesystem::path& path, std::string* error, const std::string& name) {
  if (HoldsNul(path, error)) return nullptr;
  return LoadDocumentFile(*state_, path, name, error);
}

std::optional<std::vector<ObjectTimeline>> Host::PlayFramesOnCopy(HostNode* document, int32_t first,
                                                                  int32_t last, std::string* error) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("PlayFramesOnCopy: not a live document");
    return std::nullopt;
  }
  return PlayOnCopy(*state_, *document, first, last, error);
}

std::optional<std::vector<ObjectTimeline>> Host::RenderFrames(HostNode* document, int32_t first, int32_t last,
                                                              std::string* error, int32_t chunk,
                                                              const FrameObserver* observer) {
  if (!IsLive(document) || document->type != NodeType::kDocument) {
    state_->Breach("RenderFrames: not a live document");
    return std::nullopt;
  }
  return hostsim::RenderFrames(*state_, *document, first, last, chunk, error, observer);
}

// ---- observation -----------------------------------------------------------

DescriptionParseResult Host::ReadDescription(const std::filesystem::path& resources,
                                             const std::string& name) {
  return ParseDescriptionResource(resources, name);
}

bool Host::CanReplaceFile(const std::filesystem::path& path, std::string* reason,
                          const ReplacementRules& rules) {
  return hostsim::CanReplaceFile(path, reason, rules);
}

FileReplacement Host::ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                  const ReplacementRules& rules) {
  return ReplaceFileWhole(path, bytes, {}, rules);
}

const EffectLog& Host::effects() const {
  return state_->effects;
}

EffectLog& Host::effects() {
  return state_->effects;
}

FaultPoints& Host::faults() {
  return state_->faults;
}

bool Host::Fails(FaultPoint point) {
  return state_->Fails(point);
}

const TaggedAllocator& Host::allocator() const {
  return state_->allocator;
}

PluginObjectCounts Host::LivePluginObjects() const {
  const HostState& s = *state_;
  const auto made = [](const auto& object) { return object.made_for_plugin; };
  PluginObjectCounts counts;
  counts.strings = s.strings.CountIf(made);
  counts.filenames = s.filenames.CountIf(made);
  counts.values = s.values.CountIf(made);
  counts.param_ids = s.param_ids.CountIf(made);
  counts.bitmaps = s.bitmaps.CountIf([](const HostBitmap&) { return true; });
  counts.resources = s.resources.CountIf([](const HostResource&) { return true; });
  return counts;
}

size_t Host::LiveTagInstances() const {
  return state_->live_instances;
}

bool Host::HasBreach() const {
  return state_->effects.Count<Breach>() > 0;
}

}  // namespace hostsim

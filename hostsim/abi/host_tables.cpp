#include "hostsim/abi/host_tables.h"

#include <new>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/scene/node_parameters.h"
#include "hostsim/resources/png_image.h"

namespace hostsim {

namespace {

// The state of the live host, with a breach when the tables are used outside
// the load and the end that balances it.
//
// The Check helpers below answer whether a handle may be used. A null handle
// is what a failed create gave the plug-in: it gets the failure answer and is
// no breach. A handle that is not null but not live is one.
HostState& Enter(const char* function) {
  HostState& s = CurrentHostState();
  if (s.lifecycle.refused()) {
    s.Breach(std::string(function) + " called after the plug-in refused its load");
  } else if (!s.lifecycle.TablesOpen()) {
    s.Breach(std::string(function) + " called while the library is not loaded");
  }
  return s;
}

bool CheckString(HostState& s, const HostString* string, const char* function) {
  if (string == nullptr) return false;
  if (s.strings.Contains(string)) return true;
  s.Breach(std::string(function) + ": the string is not live");
  return false;
}

bool CheckFilename(HostState& s, const HostFilename* name, const char* function) {
  if (name == nullptr) return false;
  if (s.filenames.Contains(name)) return true;
  s.Breach(std::string(function) + ": the file name is not live");
  return false;
}

bool CheckValue(HostState& s, const HostValue* value, const char* function) {
  if (value == nullptr) return false;
  if (s.values.Contains(value)) return true;
  s.Breach(std::string(function) + ": the value is not live");
  return false;
}

bool CheckParamId(HostState& s, const HostParamId* id, const char* function) {
  if (id == nullptr) return false;
  if (s.param_ids.Contains(id)) return true;
  s.Breach(std::string(function) + ": the parameter id is not live");
  return false;
}

bool CheckContainer(HostState& s, const HostContainer* container, const char* function) {
  if (container == nullptr) return false;
  if (Tracked<HostContainer>::IsLive(container)) return true;
  s.Breach(std::string(function) + ": the container is not live (its owner is gone)");
  return false;
}

bool CheckNode(HostState& s, const HostNode* node, const char* function) {
  if (node == nullptr) return false;
  if (Tracked<HostNode>::IsLive(node)) return true;
  s.Breach(std::string(function) + ": the node is not live");
  return false;
}

bool CheckNodeOfType(HostState& s, const HostNode* node, NodeType type, const char* function) {
  if (!CheckNode(s, node, function)) return false;
  if (node->type == type) return true;
  s.Breach(std::string(function) + ": node " + node->name + " is of the wrong kind");
  return false;
}

template <typename T>
bool DestroyMadeForPlugin(HostState& s, OwnedHandles<T>& handles, const T* object, const char* function) {
  if (object == nullptr) return false;
  if (!handles.Contains(object)) {
    s.Breach(std::string(function) + ": destroyed twice, or never made by the host");
    return false;
  }
  if (!object->made_for_plugin) {
    s.Breach(std::string(function) + ": the host's own object");
    return false;
  }
  handles.Destroy(object);
  return true;
}

// ---- memory --------------------------------------------------------------

void* MemoryAllocClear(size_t size, const char* file, int32_t line) {
  return Enter("memory.alloc_clear").allocator.AllocateClear(size, file, line);
}

void* MemoryResize(void* block, size_t size, const char* file, int32_t line) {
  HostState& s = Enter("memory.resize");
  if (block != nullptr && !s.allocator.Holds(block)) {
    s.Breach("memory.resize: the block is not from the host's allocator");
    return nullptr;
  }
  return s.allocator.Resize(block, size, file, line);
}

void MemoryFreeBlock(void* block) {
  HostState& s = Enter("memory.free_block");
  if (block != nullptr && !s.allocator.Free(block)) {
    s.Breach("memory.free_block: the block was freed before, or is not from the host's allocator");
  }
}

// ---- strings -------------------------------------------------------------

HostString* NewString(HostState& s, std::string text) {
  if (s.Fails(FaultPoint::kStringCreate)) return nullptr;
  auto string = std::make_unique<HostString>();
  string->utf8 = std::move(text);
  string->made_for_plugin = true;
  return s.strings.Add(std::move(string));
}

HostString* StringCreate(const char* utf8) {
  HostState& s = Enter("strings.create");
  if (utf8 == nullptr) {
    s.Breach("strings.create: null text");
    return nullptr;
  }
  return NewString(s, utf8);
}

HostString* StringFromInt64(int64_t value) {
  return NewString(Enter("strings.from_int64"), IntegerText(value));
}

int32_t StringAppend(HostString* string, const HostString* tail) {
  HostState& s = Enter("strings.append");
  if (!CheckString(s, string, "strings.append") || !CheckString(s, tail, "strings.append")) return 0;
  if (s.Fails(FaultPoint::kStringAppend)) return 0;
  const std::string appended = tail->utf8;
  string->utf8 += appended;
  return 1;
}

void StringDestroy(HostString* string) {
  HostState& s = Enter("strings.destroy");
  DestroyMadeForPlugin(s, s.strings, string, "strings.destroy");
}

// ---- file names ----------------------------------------------------------

HostFilename* NewFilename(HostState& s, std::filesystem::path path) {
  if (s.Fails(FaultPoint::kFilenameCreate)) return nullptr;
  auto name = std::make_unique<HostFilename>();
  name->path = std::move(path);
  name->made_for_plugin = true;
  return s.filenames.Add(std::move(name));
}

HostFilename* FilenameCopy(const HostFilename* name) {
  HostState& s = Enter("filenames.copy");
  if (!CheckFilename(s, name, "filenames.copy")) return nullptr;
  return NewFilename(s, name->path);
}

HostFilename* FilenameDirectory(const HostFilename* name) {
  HostState& s = Enter("filenames.directory");
  if (!CheckFilename(s, name, "filenames.directory")) return nullptr;
  return NewFilename(s, name->path.parent_path());
}

HostFilename* FilenameJoin(const HostFilename* folder, const HostString* component) {
  HostState& s = Enter("filenames.join");
  if (!CheckFilename(s, folder, "filenames.join") || !CheckString(s, component, "filenames.join"))
    return nullptr;
  return NewFilename(s, folder->path / component->utf8);
}

HostFilename* FilenameRelative(const HostString* text) {
  HostState& s = Enter("filenames.relative");
  if (!CheckString(s, text, "filenames.relative")) return nullptr;
  return NewFilename(s, std::filesystem::path(text->utf8));
}

HostFilename* FilenameStartupFolder() {
  HostState& s = Enter("filenames.startup_folder");
  return NewFilename(s, s.options.startup_folder);
}

HostString* FilenameStem(const HostFilename* name) {
  HostState& s = Enter("filenames.stem");
  if (!CheckFilename(s, name, "filenames.stem")) return nullptr;
  return NewString(s, name->path.stem().string());
}

int32_t FilenameEquals(const HostFilename* a, const HostFilename* b) {
  HostState& s = Enter("filenames.equals");
  if (!CheckFilename(s, a, "filenames.equals") || !CheckFilename(s, b, "filenames.equals")) return 0;
  return SamePath(a->path, b->path) ? 1 : 0;
}

void FilenameDestroy(HostFilename* name) {
  HostState& s = Enter("filenames.destroy");
  DestroyMadeForPlugin(s, s.filenames, name, "filenames.destroy");
}

// ---- console and diagnostics ---------------------------------------------

void ConsolePrintLine(const HostString* line) {
  HostState& s = Enter("console.print_line");
  if (!CheckString(s, line, "console.print_line")) return;
  Effect effect;
  effect.kind = EffectKind::kConsoleLine;
  effect.text = line->utf8;
  s.effects.Record(std::move(effect));
}

void DiagnosticsCritical(const char* text, const char* file, int32_t line) {
  HostState& s = Enter("diagnostics.critical");
  Effect effect;
  effect.kind = EffectKind::kCritical;
  effect.text = text != nullptr ? text : "";
  effect.file = file != nullptr ? file : "";
  effect.line = line;
  s.effects.Record(std::move(effect));
}

// ---- containers ----------------------------------------------------------

int32_t ContainerGetInt32(const HostContainer* container, int32_t id, int32_t fallback) {
  HostState& s = Enter("containers.get_int32");
  if (!CheckContainer(s, container, "containers.get_int32")) return fallback;
  return container->GetInt(id).value_or(fallback);
}

void ContainerSetInt32(HostContainer* container, int32_t id, int32_t value) {
  HostState& s = Enter("containers.set_int32");
  if (!CheckContainer(s, container, "containers.set_int32")) return;
  container->SetInt(id, value);
  if (container->owner != nullptr) s.RecordWrite(*container->owner, id, value, "container");
}

HostContainer* ContainerGetContainer(HostContainer* container, int32_t id) {
  HostState& s = Enter("containers.get_container");
  if (!CheckContainer(s, container, "containers.get_container")) return nullptr;
  if (s.Fails(FaultPoint::kSubContainer)) return nullptr;
  return container->SubContainer(id);
}

void ContainerSetString(HostContainer* container, int32_t id, const HostString* value) {
  HostState& s = Enter("containers.set_string");
  if (!CheckContainer(s, container, "containers.set_string") ||
      !CheckString(s, value, "containers.set_string")) {
    return;
  }
  container->SetString(id, value->utf8);
  if (container->owner != nullptr) s.RecordWrite(*container->owner, id, value->utf8, "container");
}

const HostIncludeList* ContainerGetIncludeList(HostContainer* container, int32_t id) {
  HostState& s = Enter("containers.get_include_list");
  if (!CheckContainer(s, container, "containers.get_include_list")) return nullptr;
  if (s.Fails(FaultPoint::kCustomData)) return nullptr;
  return container->IncludeList(id);
}

// ---- nodes ---------------------------------------------------------------

HostContainer* NodeDataContainer(HostNode* node) {
  HostState& s = Enter("nodes.data_container");
  if (!CheckNode(s, node, "nodes.data_container")) return nullptr;
  return &node->data;
}

int32_t NodeTypeId(const HostNode* node) {
  HostState& s = Enter("nodes.type_id");
  if (!CheckNode(s, node, "nodes.type_id")) return 0;
  return TypeId(*node);
}

HostNode* NodeDocument(HostNode* node) {
  HostState& s = Enter("nodes.document");
  if (!CheckNode(s, node, "nodes.document")) return nullptr;
  return node->document;
}

HostNode* NodeTagObject(HostNode* tag) {
  HostState& s = Enter("nodes.tag_object");
  if (!CheckNode(s, tag, "nodes.tag_object")) return nullptr;
  // Stands for a tag that sits on no object, as one outside a scene does.
  if (s.Fails(FaultPoint::kTagObject)) return nullptr;
  return tag->type == NodeType::kTag ? tag->object : nullptr;
}

FaultPoint ReadPoint(const HostNode& node, int32_t id) {
  if (node.type == NodeType::kDocument && id == HOST_DOC_CURRENT_TIME) return FaultPoint::kDocumentTimeRead;
  if (node.type == NodeType::kDocument && id == HOST_DOC_FRAME_RATE) return FaultPoint::kFrameRateRead;
  return FaultPoint::kParameterGet;
}

int32_t NodeGetParameter(HostNode* node, const HostParamId* id, HostValue* value, int32_t) {
  HostState& s = Enter("nodes.get_parameter");
  // The host's parameter access is a call on the node: without one it crashes.
  if (node == nullptr) {
    s.Breach("nodes.get_parameter: no node");
    return 0;
  }
  if (!CheckNode(s, node, "nodes.get_parameter") || !CheckParamId(s, id, "nodes.get_parameter") ||
      !CheckValue(s, value, "nodes.get_parameter")) {
    return 0;
  }
  if (s.Fails(ReadPoint(*node, FirstLevelId(*id)))) return 0;
  const std::optional<Datum> read = ReadParameter(*node, FirstLevelId(*id));
  if (!read) return 0;
  value->datum = *read;
  return 1;
}

int32_t NodeSetParameter(HostNode* node, const HostParamId* id, const HostValue* value, int32_t) {
  HostState& s = Enter("nodes.set_parameter");
  // The host's parameter access is a call on the node: without one it crashes.
  if (node == nullptr) {
    s.Breach("nodes.set_parameter: no node");
    return 0;
  }
  if (!CheckNode(s, node, "nodes.set_parameter") || !CheckParamId(s, id, "nodes.set_parameter") ||
      !CheckValue(s, value, "nodes.set_parameter")) {
    return 0;
  }
  if (s.Fails(FaultPoint::kParameterSet)) return 0;
  if (!WriteParameter(*node, FirstLevelId(*id), value->datum)) return 0;
  s.RecordWrite(*node, FirstLevelId(*id), value->datum, "set_parameter");
  return 1;
}

void NodeSetDirty(HostNode* node, int32_t flags) {
  HostState& s = Enter("nodes.set_dirty");
  if (!CheckNode(s, node, "nodes.set_dirty")) return;
  Effect effect;
  effect.kind = EffectKind::kDirtyMark;
  effect.node = node->name;
  effect.number = flags;
  s.effects.Record(std::move(effect));
}

void NodeReference(HostNode* node, HostNodeRef* ref) {
  HostState& s = Enter("nodes.reference");
  if (ref == nullptr) {
    s.Breach("nodes.reference: no reference to fill");
    return;
  }
  if (node != nullptr && !CheckNode(s, node, "nodes.reference")) node = nullptr;
  *ref = ReferenceTo(node);
}

HostNode* NodeResolve(const HostNodeRef* ref) {
  HostState& s = Enter("nodes.resolve");
  if (ref == nullptr || s.Fails(FaultPoint::kReferenceResolve)) return nullptr;
  return ResolveReference(*ref);
}

// ---- values --------------------------------------------------------------

HostValue* NewValue(HostState& s, Datum datum) {
  if (s.Fails(FaultPoint::kValueCreate)) return nullptr;
  auto value = std::make_unique<HostValue>();
  value->datum = std::move(datum);
  value->made_for_plugin = true;
  return s.values.Add(std::move(value));
}

HostValue* ValueCreate() {
  return NewValue(Enter("values.create"), {});
}

HostValue* ValueCreateInt32(int32_t value) {
  return NewValue(Enter("values.create_int32"), value);
}

int32_t ValueGetInt32(const HostValue* value) {
  HostState& s = Enter("values.get_int32");
  if (!CheckValue(s, value, "values.get_int32")) return 0;
  const auto* held = std::get_if<int32_t>(&value->datum);
  return held != nullptr ? *held : 0;
}

const HostTime* ValueGetTime(const HostValue* value) {
  static const HostTime kNoTime{0, 1};
  HostState& s = Enter("values.get_time");
  if (!CheckValue(s, value, "values.get_time")) return &kNoTime;
  const auto* held = std::get_if<HostTime>(&value->datum);
  return held != nullptr ? held : &kNoTime;
}

void ValueDestroy(HostValue* value) {
  HostState& s = Enter("values.destroy");
  DestroyMadeForPlugin(s, s.values, value, "values.destroy");
}

// ---- libraries -----------------------------------------------------------

const void* LibraryFind(int32_t library_id, int32_t table_size) {
  HostState& s = Enter("libraries.find");
  if (s.Fails(FaultPoint::kLibraryFind) || table_size < 0) return nullptr;
  const auto size = static_cast<size_t>(table_size);
  if (library_id == HOST_LIBRARY_DESCRIPTIONS && s.options.provide_description_library &&
      size <= DescriptionLibraryTable().size) {
    return &DescriptionLibraryTable();
  }
  if (library_id == HOST_LIBRARY_INCLUDE_LISTS && s.options.provide_include_list_library &&
      size <= IncludeListLibraryTable().size) {
    return &IncludeListLibraryTable();
  }
  return nullptr;
}

// ---- bitmaps -------------------------------------------------------------

bool CheckBitmap(HostState& s, const HostBitmap* bitmap, const char* function) {
  if (bitmap == nullptr) return false;
  if (s.bitmaps.Contains(bitmap)) return true;
  s.Breach(std::string(function) + ": the bitmap is not live");
  return false;
}

HostBitmap* BitmapCreate() {
  HostState& s = Enter("bitmaps.create");
  if (s.Fails(FaultPoint::kBitmapCreate)) return nullptr;
  return s.bitmaps.Add(std::make_unique<HostBitmap>());
}

int32_t BitmapLoad(HostBitmap* bitmap, const HostFilename* file) {
  HostState& s = Enter("bitmaps.load");
  if (!CheckBitmap(s, bitmap, "bitmaps.load") || !CheckFilename(s, file, "bitmaps.load")) return 0;
  if (s.Fails(FaultPoint::kBitmapLoad)) return 0;
  std::string error;
  PngImage image;
  if (!LoadPng(file->path, &image, &error)) {
    s.Message("bitmap not loaded: " + error);
    return 0;
  }
  bitmap->image = std::move(image);
  bitmap->loaded = true;
  return 1;
}

void BitmapSetReal(HostBitmap* bitmap, int32_t setting, double value) {
  HostState& s = Enter("bitmaps.set_real");
  if (!CheckBitmap(s, bitmap, "bitmaps.set_real")) return;
  bitmap->reals[setting] = value;
}

void BitmapDestroy(HostBitmap* bitmap) {
  HostState& s = Enter("bitmaps.destroy");
  if (bitmap != nullptr && !s.bitmaps.Destroy(bitmap))
    s.Breach("bitmaps.destroy: destroyed twice, or never made");
}

// ---- resources -----------------------------------------------------------

HostResource* ResourceLoad(const HostFilename* folder) {
  HostState& s = Enter("resources.load");
  if (!CheckFilename(s, folder, "resources.load")) return nullptr;
  if (s.Fails(FaultPoint::kResourceLoad)) return nullptr;
  std::error_code error;
  if (!std::filesystem::is_directory(folder->path, error)) {
    s.Message("resource folder not found: " + folder->path.string());
    return nullptr;
  }
  auto resource = std::make_unique<HostResource>();
  resource->folder = folder->path;
  return s.resources.Add(std::move(resource));
}

void ResourceFree(HostResource* resource, int32_t value) {
  HostState& s = Enter("resources.free");
  if (!s.resources.Destroy(resource)) {
    s.Breach("resources.free: the resource is not live");
    return;
  }
  Effect effect;
  effect.kind = EffectKind::kResourceFreed;
  effect.number = value;
  s.effects.Record(std::move(effect));
}

// ---- registry ------------------------------------------------------------

int32_t RegistryRegisterPlugin(int32_t version, int32_t type, int32_t id, const HostString* name,
                               const void* record, int32_t record_size) {
  HostState& s = Enter("registry.register_plugin");
  Effect effect;
  effect.kind = EffectKind::kRegistration;
  effect.id = id;
  const auto answer = [&](std::string refusal) {
    effect.number = refusal.empty() ? 1 : 0;
    effect.text = std::move(refusal);
    s.effects.Record(effect);
    return static_cast<int32_t>(effect.number);
  };
  if (!CheckString(s, name, "registry.register_plugin")) return answer("no name");
  effect.node = name->utf8;
  if (s.Fails(FaultPoint::kRegisterPlugin)) return answer("fault injected");
  if (s.options.refuse_registrations) return answer("the host refuses registrations");
  if (std::string refusal = RegistrationRefusal(type, record, record_size); !refusal.empty())
    return answer(refusal);
  if (s.plugins.Find(id) != nullptr) return answer("id already registered");
  RegisteredPlugin plugin;
  plugin.id = id;
  plugin.version = version;
  plugin.name = name->utf8;
  plugin.record = *static_cast<const HostTagRecord*>(record);
  plugin.record.icon = nullptr;  // the plug-in frees its bitmap right after this call
  if (const HostBitmap* icon = static_cast<const HostTagRecord*>(record)->icon) {
    if (!CheckBitmap(s, icon, "registry.register_plugin")) return answer("icon is not a live bitmap");
    if (icon->loaded) {
      const auto scale = icon->reals.find(HOST_BITMAP_SETTING_SCALE);
      plugin.icon = RegisteredIcon{icon->image, scale != icon->reals.end() ? scale->second : 1.0};
    }
  }
  s.plugins.Add(std::move(plugin));
  return answer("");
}

// ---- animation -----------------------------------------------------------

void RecordTrackChange(HostState& s, const HostNode& track, const char* action) {
  Effect effect;
  effect.kind = EffectKind::kTrackChange;
  effect.node = track.name;
  effect.id = FirstLevelId(track.track_id);
  effect.text = action;
  s.effects.Record(std::move(effect));
}

void RecordKeyChange(HostState& s, const HostKey& key, const char* action) {
  const HostNode& track = *key.curve->track;
  Effect effect;
  effect.kind = EffectKind::kKeyChange;
  effect.node = track.name;
  effect.id = FirstLevelId(track.track_id);
  effect.time = key.time;
  if (key.has_value) effect.value = key.value;
  effect.text = action;
  s.effects.Record(std::move(effect));
}

HostNode* AnimationFindTrack(HostNode* object, const HostParamId* id) {
  HostState& s = Enter("animation.find_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.find_track") ||
      !CheckParamId(s, id, "animation.find_track")) {
    return nullptr;
  }
  return s.scene.FindTrack(*object, *id);
}

void AnimationRemoveTrack(HostNode* track) {
  HostState& s = Enter("animation.remove_track");
  if (!CheckNodeOfType(s, track, NodeType::kTrack, "animation.remove_track")) return;
  if (!s.scene.IsPendingTrack(track)) RecordTrackChange(s, *track, "removed");
  s.scene.Delete(track);
}

HostNode* AnimationAllocateTrack(HostNode* object, const HostParamId* id) {
  HostState& s = Enter("animation.allocate_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.allocate_track") ||
      !CheckParamId(s, id, "animation.allocate_track")) {
    return nullptr;
  }
  if (s.Fails(FaultPoint::kTrackAllocate)) return nullptr;
  return s.scene.AllocateTrack(*object, *id);
}

void AnimationInsertTrack(HostNode* object, HostNode* track) {
  HostState& s = Enter("animation.insert_track");
  if (!CheckNodeOfType(s, object, NodeType::kObject, "animation.insert_track") ||
      !CheckNodeOfType(s, track, NodeType::kTrack, "animation.insert_track")) {
    return;
  }
  if (!s.scene.InsertTrack(*object, track)) {
    s.Breach("animation.insert_track: the track was inserted before");
    return;
  }
  RecordTrackChange(s, *track, "inserted");
}

HostCurve* AnimationTrackCurve(HostNode* track, int32_t, int32_t) {
  HostState& s = Enter("animation.track_curve");
  if (!CheckNodeOfType(s, track, NodeType::kTrack, "animation.track_curve")) return nullptr;
  if (s.Fails(FaultPoint::kTrackCurve)) return nullptr;
  return track->curve.get();
}

HostKey* AnimationAddKey(HostCurve* curve, const HostTime* time, int32_t) {
  HostState& s = Enter("animation.add_key");
  if (curve == nullptr || time == nullptr) return nullptr;
  if (!Tracked<HostCurve>::IsLive(curve)) {
    s.Breach("animation.add_key: the curve is not live");
    return nullptr;
  }
  if (s.Fails(FaultPoint::kKeyAdd)) return nullptr;
  HostKey& key = AddKey(*curve, *time);
  RecordKeyChange(s, key, "added");
  return &key;
}

int32_t AnimationSetKeyValue(HostKey* key, HostCurve* curve, const HostValue* value) {
  HostState& s = Enter("animation.set_key_value");
  // Setting a value is an operation of the key: the host has none to call it on.
  if (key == nullptr) {
    s.Breach("animation.set_key_value: no key");
    return 0;
  }
  if (curve == nullptr) return 0;
  if (!Tracked<HostKey>::IsLive(key) || !Tracked<HostCurve>::IsLive(curve) || !CurveHoldsKey(*curve, key)) {
    s.Breach("animation.set_key_value: the key is not live on that curve");
    return 0;
  }
  if (!CheckValue(s, value, "animation.set_key_value")) return 0;
  if (s.Fails(FaultPoint::kKeyValue)) return 0;
  const auto* held = std::get_if<int32_t>(&value->datum);
  if (held == nullptr) return 0;
  key->value = *held;
  key->has_value = true;
  RecordKeyChange(s, *key, "value set");
  return 1;
}

// ---- streams -------------------------------------------------------------

HostStream* CheckStream(HostState& s, HostStream* stream, const char* function) {
  if (stream == nullptr || stream == s.active_stream) return stream;
  s.Breach(std::string(function) + ": the stream is not the one of the running read or write");
  return nullptr;
}

int32_t StreamWriteInt32(HostStream* stream, int32_t value) {
  HostState& s = Enter("streams.write_int32");
  if (!CheckStream(s, stream, "streams.write_int32") || !stream->writing || s.Fails(FaultPoint::kStreamWrite))
    return 0;
  stream->WriteInt32(value);
  return 1;
}

int32_t StreamWriteInt64(HostStream* stream, int64_t value) {
  HostState& s = Enter("streams.write_int64");
  if (!CheckStream(s, stream, "streams.write_int64") || !stream->writing || s.Fails(FaultPoint::kStreamWrite))
    return 0;
  stream->WriteInt64(value);
  return 1;
}

int32_t StreamReadInt32(HostStream* stream, int32_t* value) {
  HostState& s = Enter("streams.read_int32");
  if (!CheckStream(s, stream, "streams.read_int32") || value == nullptr) return 0;
  return stream->ReadInt32(value) ? 1 : 0;
}

int32_t StreamReadInt64(HostStream* stream, int64_t* value) {
  HostState& s = Enter("streams.read_int64");
  if (!CheckStream(s, stream, "streams.read_int64") || value == nullptr) return 0;
  return stream->ReadInt64(value) ? 1 : 0;
}

int64_t StreamRemaining(HostStream* stream) {
  HostState& s = Enter("streams.remaining");
  if (!CheckStream(s, stream, "streams.remaining")) return 0;
  return stream->Remaining();
}

// ---- parameter ids and descriptions --------------------------------------

HostParamId* IdCreate(int32_t id, int32_t data_type, int32_t creator) {
  HostState& s = Enter("descriptions.id_create");
  if (s.Fails(FaultPoint::kParamIdCreate)) return nullptr;
  auto param_id = std::make_unique<HostParamId>(OneLevelId(id, data_type, creator));
  param_id->made_for_plugin = true;
  return s.param_ids.Add(std::move(param_id));
}

void IdDestroy(HostParamId* id) {
  HostState& s = Enter("descriptions.id_destroy");
  DestroyMadeForPlugin(s, s.param_ids, id, "descriptions.id_destroy");
}

int32_t IdLevel(const HostParamId* id, int32_t index, int32_t* level_id, int32_t* data_type,
                int32_t* creator) {
  HostState& s = Enter("descriptions.id_level");
  if (!CheckParamId(s, id, "descriptions.id_level")) return 0;
  if (index < 0 || static_cast<size_t>(index) >= id->levels.size()) return 0;
  const HostParamLevel& level = id->levels[static_cast<size_t>(index)];
  if (level_id != nullptr) *level_id = level.id;
  if (data_type != nullptr) *data_type = level.data_type;
  if (creator != nullptr) *creator = level.creator;
  return 1;
}

int32_t IdIsPrefix(const HostParamId* prefix, const HostParamId* id) {
  HostState& s = Enter("descriptions.id_is_prefix");
  if (!CheckParamId(s, prefix, "descriptions.id_is_prefix") ||
      !CheckParamId(s, id, "descriptions.id_is_prefix")) {
    return 0;
  }
  return IsPrefix(*prefix, *id) ? 1 : 0;
}

int32_t DescriptionRegister(int32_t type_id, const HostString* name, HostResource* resource) {
  HostState& s = Enter("descriptions.register_description");
  if (!CheckString(s, name, "descriptions.register_description")) return 0;
  if (s.Fails(FaultPoint::kDescriptionRegister)) return 0;
  const std::string subject = "description \"" + name->utf8 + "\" of " + IntegerText(type_id);
  if (resource == nullptr) {
    s.Message(subject + " registered without a resource");
    return 0;
  }
  if (!s.resources.Contains(resource)) {
    s.Breach("descriptions.register_description: the resource is not live");
    return 0;
  }
  DescriptionParseResult parsed = ParseDescriptionResource(resource->folder, name->utf8);
  if (!parsed.ok) {
    s.Message(subject + " not registered: " + parsed.error);
    return 0;
  }
  s.descriptions.Register(type_id, std::move(parsed.resource));
  return 1;
}

bool CheckDescription(HostState& s, const HostDescription* description, const char* function) {
  if (description == nullptr) return false;
  if (description == s.building_description) return true;
  s.Breach(std::string(function) + ": the description is not the one under construction");
  return false;
}

int32_t DescriptionLoad(HostDescription* description, int32_t type_id) {
  HostState& s = Enter("descriptions.load");
  if (!CheckDescription(s, description, "descriptions.load")) return 0;
  if (s.Fails(FaultPoint::kDescriptionLoad)) return 0;
  const DescriptionResource* resource = s.descriptions.Find(type_id);
  if (resource == nullptr) {
    s.Message("no description registered for " + IntegerText(type_id));
    return 0;
  }
  description->type_id = type_id;
  FillDescription(*description, *resource, [&s] { return s.Fails(FaultPoint::kDescriptionEntries); });
  return 1;
}

const HostParamId* DescriptionSingleRequested(HostDescription* description) {
  HostState& s = Enter("descriptions.single_requested");
  if (!CheckDescription(s, description, "descriptions.single_requested")) return nullptr;
  return description->requested;
}

HostContainer* DescriptionParameterSettings(HostDescription* description, const HostParamId* id) {
  HostState& s = Enter("descriptions.parameter_settings");
  if (!CheckDescription(s, description, "descriptions.parameter_settings") ||
      !CheckParamId(s, id, "descriptions.parameter_settings")) {
    return nullptr;
  }
  if (s.Fails(FaultPoint::kDescriptionSettings) || !description->loaded) return nullptr;
  return ParameterSettings(*description, *id);
}

// ---- include lists -------------------------------------------------------

bool CheckIncludeList(HostState& s, const HostIncludeList* list, const char* function) {
  if (list == nullptr) return false;
  if (Tracked<HostIncludeList>::IsLive(list)) return true;
  s.Breach(std::string(function) + ": the include list is not live (its owner is gone)");
  return false;
}

int32_t IncludeListCount(const HostIncludeList* list) {
  HostState& s = Enter("include_lists.count");
  if (!CheckIncludeList(s, list, "include_lists.count") || s.Fails(FaultPoint::kIncludeList)) return 0;
  return static_cast<int32_t>(list->entries.size());
}

HostNode* IncludeListObjectAt(const HostIncludeList* list, HostNode* document, int32_t index) {
  HostState& s = Enter("include_lists.object_at");
  if (!CheckIncludeList(s, list, "include_lists.object_at") ||
      !CheckNode(s, document, "include_lists.object_at") || s.Fails(FaultPoint::kIncludeList)) {
    return nullptr;
  }
  return IncludedObjectAt(*list, document, index);
}

int32_t IncludeListPositionOf(const HostIncludeList* list, HostNode* document, const HostNode* object) {
  HostState& s = Enter("include_lists.position_of");
  if (!CheckIncludeList(s, list, "include_lists.position_of") ||
      !CheckNode(s, document, "include_lists.position_of") || s.Fails(FaultPoint::kIncludeList)) {
    return -1;
  }
  return IncludedObjectPosition(*list, document, object);
}

// ---- the tables ----------------------------------------------------------

const HostMemoryTable kMemory = {sizeof(HostMemoryTable), MemoryAllocClear, MemoryResize, MemoryFreeBlock};
const HostStringTable kStrings = {sizeof(HostStringTable), StringCreate, StringFromInt64, StringAppend,
                                  StringDestroy};
const HostFilenameTable kFilenames = {
    sizeof(HostFilenameTable), FilenameCopy, FilenameDirectory, FilenameJoin,   FilenameRelative,
    FilenameStartupFolder,     FilenameStem, FilenameEquals,    FilenameDestroy};
const HostConsoleTable kConsole = {sizeof(HostConsoleTable), ConsolePrintLine};
const HostDiagnosticsTable kDiagnostics = {sizeof(HostDiagnosticsTable), DiagnosticsCritical};
const HostContainerTable kContainers = {sizeof(HostContainerTable), ContainerGetInt32,
                                        ContainerSetInt32,          ContainerGetContainer,
                                        ContainerSetString,         ContainerGetIncludeList};
const HostNodeTable kNodes = {sizeof(HostNodeTable), NodeDataContainer, NodeTypeId,       NodeDocument,
                              NodeTagObject,         NodeGetParameter,  NodeSetParameter, NodeSetDirty,
                              NodeReference,         NodeResolve};
const HostValueTable kValues = {sizeof(HostValueTable), ValueCreate,  ValueCreateInt32,
                                ValueGetInt32,          ValueGetTime, ValueDestroy};
const HostLibraryTable kLibraries = {sizeof(HostLibraryTable), LibraryFind};
const HostBitmapTable kBitmaps = {sizeof(HostBitmapTable), BitmapCreate, BitmapLoad, BitmapSetReal,
                                  BitmapDestroy};
const HostResourceTable kResources = {sizeof(HostResourceTable), ResourceLoad, ResourceFree};
const HostRegistryTable kRegistry = {sizeof(HostRegistryTable), RegistryRegisterPlugin};
const HostAnimationTable kAnimation = {
    sizeof(HostAnimationTable), AnimationFindTrack,  AnimationRemoveTrack, AnimationAllocateTrack,
    AnimationInsertTrack,       AnimationTrackCurve, AnimationAddKey,      AnimationSetKeyValue};
const HostStreamTable kStreams = {sizeof(HostStreamTable), StreamWriteInt32, StreamWriteInt64,
                                  StreamReadInt32,         StreamReadInt64,  StreamRemaining};
const HostDescriptionLibrary kDescriptionLibrary = {sizeof(HostDescriptionLibrary),
                                                    IdCreate,
                                                    IdDestroy,
                                                    IdLevel,
                                                    IdIsPrefix,
                                                    DescriptionRegister,
                                                    DescriptionLoad,
                                                    DescriptionSingleRequested,
                                                    DescriptionParameterSettings};
const HostIncludeListLibrary kIncludeListLibrary = {sizeof(HostIncludeListLibrary), IncludeListCount,
                                                    IncludeListObjectAt, IncludeListPositionOf};

}  // namespace

namespace {

// One table of the block, copied to storage with its size one pointer short.
template <class Table>
const Table* Shortened(const Table* table, TableBlock::ShortTableStorage& storage) {
  static_assert(sizeof(Table) <= sizeof(storage.bytes), "storage holds the largest table");
  auto* copy = new (storage.bytes) Table(*table);
  copy->size -= sizeof(void*);
  return copy;
}

}  // namespace

TableBlock::TableBlock(int32_t version, const std::string& short_table) {
  Fill(version, short_table);
}

void TableBlock::Fill(int32_t version, const std::string& short_table) {
  block_.version = version;
  block_.size = static_cast<int32_t>(sizeof(HostTables));
  block_.memory = &kMemory;
  block_.strings = &kStrings;
  block_.filenames = &kFilenames;
  block_.console = &kConsole;
  block_.diagnostics = &kDiagnostics;
  block_.containers = &kContainers;
  block_.nodes = &kNodes;
  block_.values = &kValues;
  block_.libraries = &kLibraries;
  block_.bitmaps = &kBitmaps;
  block_.resources = &kResources;
  block_.registry = &kRegistry;
  block_.animation = &kAnimation;
  block_.streams = &kStreams;
  Shorten(short_table);
}

void TableBlock::Shorten(const std::string& table) {
  ShortTableStorage& s = storage_;
  if (table == "block") block_.size -= static_cast<int32_t>(sizeof(void*));
  if (table == "memory") block_.memory = Shortened(block_.memory, s);
  if (table == "strings") block_.strings = Shortened(block_.strings, s);
  if (table == "filenames") block_.filenames = Shortened(block_.filenames, s);
  if (table == "console") block_.console = Shortened(block_.console, s);
  if (table == "diagnostics") block_.diagnostics = Shortened(block_.diagnostics, s);
  if (table == "containers") block_.containers = Shortened(block_.containers, s);
  if (table == "nodes") block_.nodes = Shortened(block_.nodes, s);
  if (table == "values") block_.values = Shortened(block_.values, s);
  if (table == "libraries") block_.libraries = Shortened(block_.libraries, s);
  if (table == "bitmaps") block_.bitmaps = Shortened(block_.bitmaps, s);
  if (table == "resources") block_.resources = Shortened(block_.resources, s);
  if (table == "registry") block_.registry = Shortened(block_.registry, s);
  if (table == "animation") block_.animation = Shortened(block_.animation, s);
  if (table == "streams") block_.streams = Shortened(block_.streams, s);
}

const HostDescriptionLibrary& DescriptionLibraryTable() {
  return kDescriptionLibrary;
}

const HostIncludeListLibrary& IncludeListLibraryTable() {
  return kIncludeListLibrary;
}

}  // namespace hostsim

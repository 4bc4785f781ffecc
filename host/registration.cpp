/*
 * Gives the host a record of plain functions through which it can drive a C++ tag object. The host
 * passes the instance back as an untyped pointer, and each forwarder casts it and calls the method
 * of the object, turning a bool answer into 1 or 0. Registration first hands over the description,
 * which needs the plug-in's resource, and then the filled record.
 */
#include "host/registration.h"

#include "host/abi/tag_record.h"
#include "host/memory.h"
#include "host/plugin_resource.h"

namespace host {

namespace {

// The host got each instance from the allocation entry as a NodeData*.
NodeData* AsNode(void* instance) {
  return static_cast<NodeData*>(instance);
}
// Casts in two steps because the untyped pointer holds a NodeData address. Going through NodeData
// lets the compiler adjust the address if that base is not at the start of TagData. Nothing checks
// the type, so the instance must really be a TagData.
TagData* AsTag(void* instance) {
  return static_cast<TagData*>(AsNode(instance));
}
int32_t Answer(bool value) {
  return value ? 1 : 0;
}

// Ends the instance itself, whereas ForwardFree only passes on the host's free call for a node.
// The destructor runs explicitly and the memory then goes back through the layer's Free, so an
// allocation entry must supply memory which that function accepts.
void Release(void* instance) {
  if (!instance) return;
  AsNode(instance)->~NodeData();
  Free(instance);
}

int32_t ForwardInit(void* self, HostNode* node) {
  return Answer(AsNode(self)->Init(node));
}
void ForwardFree(void* self, HostNode* node) {
  AsNode(self)->Free(node);
}
int32_t ForwardRead(void* self, HostNode* node, HostStream* stream, int32_t level) {
  return Answer(AsNode(self)->Read(node, stream, level));
}
int32_t ForwardWrite(void* self, HostNode* node, HostStream* stream) {
  return Answer(AsNode(self)->Write(node, stream));
}
int32_t ForwardCopyTo(void* self, void* destination, HostNode* source_node, HostNode* destination_node,
                      int32_t flags) {
  // The destination arrives untyped as well and must come from the same kind of allocation entry
  // as self.
  return Answer(AsNode(self)->CopyTo(AsNode(destination), source_node, destination_node, flags));
}
int32_t ForwardMessage(void* self, HostNode* node, int32_t type, void* data) {
  return Answer(AsNode(self)->Message(node, type, data));
}
int32_t ForwardGetParameter(void* self, HostNode* node, const HostParamId* id, HostValue* value,
                            int32_t* flags) {
  return Answer(AsNode(self)->GetParameter(node, id, value, flags));
}
int32_t ForwardSetParameter(void* self, HostNode* node, const HostParamId* id, const HostValue* value,
                            int32_t* flags) {
  return Answer(AsNode(self)->SetParameter(node, id, value, flags));
}
int32_t ForwardGetEnabling(void* self, HostNode* node, const HostParamId* id, int32_t flags) {
  return Answer(AsNode(self)->GetEnabling(node, id, flags));
}
int32_t ForwardIsInstanceOf(void* self, HostNode* node, int32_t type) {
  return Answer(AsNode(self)->IsInstanceOf(node, type));
}
int32_t ForwardGetDescription(void* self, HostNode* node, HostDescription* description, int32_t* flags) {
  return Answer(AsNode(self)->GetDescription(node, description, flags));
}
int32_t ForwardIsDocumentRelated(void* self, HostNode* node) {
  return Answer(AsNode(self)->IsDocumentRelated(node));
}
int32_t ForwardCanInsertInto(void* self, HostNode* node, HostNode* parent) {
  return Answer(AsNode(self)->CanInsertInto(node, parent));
}
void ForwardParameterChanged(void* self, HostNode* node, const HostParamId* id) {
  AsNode(self)->ParameterChanged(node, id);
}
int32_t ForwardDraw(void* self, HostNode* tag, HostNode* object, void* view) {
  return Answer(AsTag(self)->Draw(tag, object, view));
}
int32_t ForwardIconOverride(void* self, HostNode* node, HostBitmap** icon) {
  return Answer(AsTag(self)->IconOverride(node, icon));
}
void ForwardAttached(void* self, HostNode* tag, HostNode* object) {
  AsTag(self)->Attached(tag, object);
}
int32_t ForwardExecute(void* self, HostNode* tag, HostNode* document, HostNode* object) {
  // The number from Execute goes to the host unchanged. Passing it through Answer would turn every
  // nonzero result into 1.
  return AsTag(self)->Execute(tag, document, object);
}
int32_t ForwardAddToExecution(void* self, HostNode* tag, void* priority_list) {
  return Answer(AsTag(self)->AddToExecution(tag, priority_list));
}
void ForwardDetached(void* self, HostNode* tag, HostNode* object) {
  AsTag(self)->Detached(tag, object);
}

bool RegisterDescription(int32_t id, const String& description) {
  const HostDescriptionLibrary* library = DescriptionLibrary();
  if (!library || !description.Handle()) return false;
  // The resource is null until LoadPluginResource has succeeded, so that call has to come before
  // registering a type with a description.
  return library->register_description(id, description.Handle(), PluginResource()) != 0;
}

// Only the flags, level, icon and allocation entry differ between types. A new callback needs both
// a forwarder above and an assignment here, since a field left out stays zero from the caller's
// initialisation.
void FillRecord(HostTagRecord& record, int32_t info_flags, AllocateEntry allocate, HostBitmap* icon,
                int32_t level) {
  record.info_flags = info_flags;
  record.level = level;
  record.icon = icon;
  record.allocate = allocate;
  record.release = Release;
  record.init = ForwardInit;
  record.free = ForwardFree;
  record.read = ForwardRead;
  record.write = ForwardWrite;
  record.copy_to = ForwardCopyTo;
  record.message = ForwardMessage;
  record.get_parameter = ForwardGetParameter;
  record.set_parameter = ForwardSetParameter;
  record.get_enabling = ForwardGetEnabling;
  record.is_instance_of = ForwardIsInstanceOf;
  record.get_description = ForwardGetDescription;
  record.is_document_related = ForwardIsDocumentRelated;
  record.can_insert_into = ForwardCanInsertInto;
  record.parameter_changed = ForwardParameterChanged;
  record.draw = ForwardDraw;
  record.icon_override = ForwardIconOverride;
  record.attached = ForwardAttached;
  record.execute = ForwardExecute;
  record.add_to_execution = ForwardAddToExecution;
  record.detached = ForwardDetached;
}

}  // namespace

int32_t RegisterTagPlugin(int32_t id, const String& name, int32_t info_flags, AllocateEntry allocate,
                          const String& description, HostBitmap* icon, int32_t level) {
  // An empty description name skips this step and the type is registered without one. Otherwise a
  // refusal ends here, before the host sees the record.
  if (!description.IsEmpty() && !RegisterDescription(id, description)) return 0;
  HostTagRecord record = {};
  FillRecord(record, info_flags, allocate, icon, level);
  // The record is a local variable, so its address is valid only during this call. Its size goes
  // along with it.
  return Tables()->registry->register_plugin(HOST_API_VERSION, HOST_PLUGIN_TYPE_TAG, id, name.Handle(),
                                             &record, static_cast<int32_t>(sizeof(record)));
}

}  // namespace host

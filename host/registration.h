// Registering a tag type with the host.
#ifndef KESTROVE_HOST_REGISTRATION_H
#define KESTROVE_HOST_REGISTRATION_H

#include "host/host_string.h"
#include "host/node_data.h"

namespace host {

using AllocateEntry = void* (*)();

// The record's allocation entry for a plug-in's allocation function.
template <NodeData* (*Allocate)()>
void* AllocateEntryFor() {
  return static_cast<void*>(Allocate());
}

// Registers the description resource (unless its name is empty) with the
// resource loaded at plug-in message 1, then the tag type with its record.
// Answers the host's registration result, 0 on failure; nothing is registered
// when the description is refused.
int32_t RegisterTagPlugin(int32_t id, const String& name, int32_t info_flags, AllocateEntry allocate,
                          const String& description, HostBitmap* icon, int32_t level);

}  // namespace host

#endif

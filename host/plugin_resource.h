// The library's own path and its resource folder.
//
// The resource folder is "res" beside the library, except for a library in a
// folder of the host's start-up folder, whose resources live in
// resource/modules/<library name> of the start-up folder. Without a library
// path it is the relative folder "res".
#ifndef KESTROVE_HOST_PLUGIN_RESOURCE_H
#define KESTROVE_HOST_PLUGIN_RESOURCE_H

#include "host/filename.h"

namespace host {

// Copies the library's path at the first load; without memory the layer goes
// on without a path.
void KeepLibraryPath(const HostFilename* path);
void ReleaseLibraryPath();

// Loads the resource folder once (plug-in message 1); a later call answers the
// first attempt's outcome without trying again.
bool LoadPluginResource();

// The handle loaded at plug-in message 1, or null.
HostResource* PluginResource();

// Frees the resource and the folder copy; does nothing when they are gone.
void ReleasePluginResource();

// A file of the resource folder.
Filename ResourceFile(const String& name);

}  // namespace host

#endif

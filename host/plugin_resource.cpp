/*
 * Keeps the library's path, the resource folder derived from it and one loaded resource in
 * file-wide state. LoadPluginResource derives the folder once and keeps it, so the path has to be
 * kept before the first load. ResourceFile joins names to the kept folder, or derives the folder
 * afresh while none is kept. ReleasePluginResource clears the folder and the attempt flag, so a
 * later load starts over.
 */
#include "host/plugin_resource.h"

#include "host/memory.h"

namespace host {

namespace {

// A file-name value kept in host memory across calls.
struct KeptFilename {
  HostFilename* name;
};

// The value the host is handed back when it frees the resource.
constexpr int32_t kResourceFreeValue = 1;

KeptFilename* library_path = nullptr;
KeptFilename* resource_folder = nullptr;
HostResource* resource = nullptr;
bool resource_load_attempted = false;

KeptFilename* KeepFilename(const Filename& name) {
  auto* kept = static_cast<KeptFilename*>(AllocClear(sizeof(KeptFilename), __FILE__, __LINE__));
  if (kept) kept->name = name.Handle() ? Tables()->filenames->copy(name.Handle()) : nullptr;
  return kept;
}

void ReleaseFilename(KeptFilename*& kept) {
  if (!kept) return;
  Tables()->filenames->destroy(kept->name);
  Free(kept);
  kept = nullptr;
}

Filename ResourceFolderByRule() {
  if (!library_path || !library_path->name) return Filename::Relative("res");
  Filename library = Filename::Copy(library_path->name);
  Filename folder = library.Directory();
  // Only the grandparent is compared: with start-up folder /host, /host/tools/demo.so gives
  // /host/resource/modules/demo, while /host/demo.so gives /host/res.
  if (folder.Directory().Equals(Filename::StartupFolder())) {
    return Filename::StartupFolder().Join("resource").Join("modules").JoinStemOf(library);
  }
  return folder.Join("res");
}

}  // namespace

void KeepLibraryPath(const HostFilename* path) {
  library_path = static_cast<KeptFilename*>(AllocClear(sizeof(KeptFilename), __FILE__, __LINE__));
  if (library_path) library_path->name = Tables()->filenames->copy(path);
}

void ReleaseLibraryPath() {
  ReleaseFilename(library_path);
}

bool LoadPluginResource() {
  if (!resource_folder) {
    resource_folder = KeepFilename(ResourceFolderByRule());
    // Returns before the attempt flag is set, so a later call tries again. A record without a name
    // goes on and counts as the one attempt.
    if (!resource_folder) return false;
  }
  if (resource_load_attempted) return resource != nullptr;
  resource = resource_folder->name ? Tables()->resources->load(resource_folder->name) : nullptr;
  resource_load_attempted = true;
  return resource != nullptr;
}

HostResource* PluginResource() {
  return resource;
}

void ReleasePluginResource() {
  if (resource) {
    Tables()->resources->free(resource, kResourceFreeValue);
    resource = nullptr;
  }
  ReleaseFilename(resource_folder);
  resource_load_attempted = false;
}

Filename ResourceFile(const String& name) {
  if (resource_folder && resource_folder->name) return Filename::Copy(resource_folder->name).Join(name);
  return ResourceFolderByRule().Join(name);
}

}  // namespace host

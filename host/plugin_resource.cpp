/*
 * Keeps two file names and one resource handle in static variables, from the library's first load
 * to its release. The kept library path feeds the folder rule, the folder is worked out and copied
 * on the first load attempt, and the host then loads the resource from that copy. The path must
 * therefore be kept before the resource is loaded, or the relative folder is used.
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

KeptFilename* libraryPath = nullptr;
KeptFilename* resourceFolder = nullptr;
HostResource* resource = nullptr;
bool resourceLoadAttempted = false;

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

// With a library at S/tools/blur.ext and start-up folder S, the parent of S/tools equals S, so the
// answer is S/resource/modules/blur.
Filename ResourceFolderByRule() {
  if (!libraryPath || !libraryPath->name) return Filename::Relative("res");
  Filename library = Filename::Copy(libraryPath->name);
  Filename folder = library.Directory();
  if (folder.Directory().Equals(Filename::StartupFolder())) {
    return Filename::StartupFolder().Join("resource").Join("modules").JoinStemOf(library);
  }
  return folder.Join("res");
}

}  // namespace

void KeepLibraryPath(const HostFilename* path) {
  libraryPath = static_cast<KeptFilename*>(AllocClear(sizeof(KeptFilename), __FILE__, __LINE__));
  if (libraryPath) libraryPath->name = Tables()->filenames->copy(path);
}

void ReleaseLibraryPath() {
  ReleaseFilename(libraryPath);
}

bool LoadPluginResource() {
  if (!resourceFolder) {
    resourceFolder = KeepFilename(ResourceFolderByRule());
    // Returns before the attempt is marked, so a later call tries again.
    if (!resourceFolder) return false;
  }
  // A separate flag is needed because a null resource alone cannot tell a failed load from none.
  if (resourceLoadAttempted) return resource != nullptr;
  resource = resourceFolder->name ? Tables()->resources->load(resourceFolder->name) : nullptr;
  resourceLoadAttempted = true;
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
  ReleaseFilename(resourceFolder);
  resourceLoadAttempted = false;
}

Filename ResourceFile(const String& name) {
  if (resourceFolder && resourceFolder->name) return Filename::Copy(resourceFolder->name).Join(name);
  return ResourceFolderByRule().Join(name);
}

}  // namespace host

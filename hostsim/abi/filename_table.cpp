// The host's file name table.
#include "hostsim/abi/host_tables.h"

#include <filesystem>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/string_table.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// The five functions below that answer a filename end here, after their handle checks, so a call
// turned away for a bad handle doesn't count towards kFilenameCreate.
HostFilename* NewFilename(HostState& state, std::filesystem::path path) {
  if (state.Fails(FaultPoint::kFilenameCreate)) return nullptr;
  auto name = std::make_unique<HostFilename>();
  name->path = std::move(path);
  // The same registry also holds filenames the host owns, such as library_path; this mark tells
  // the plug-in's own apart from them. It is set before Add, which takes the pointer over.
  name->made_for_plugin = true;
  return state.filenames.Add(std::move(name));
}

HostFilename* FilenameCopy(const HostFilename* name) {
  HostState& state = Enter("filenames.copy");
  if (!CheckFilename(state, name, "filenames.copy")) return nullptr;
  return NewFilename(state, name->path);
}

HostFilename* FilenameDirectory(const HostFilename* name) {
  HostState& state = Enter("filenames.directory");
  if (!CheckFilename(state, name, "filenames.directory")) return nullptr;
  // For "/a/b.txt" this is "/a". A bare "b.txt" has an empty parent, and the answer is then a
  // filename with an empty path, not null.
  return NewFilename(state, name->path.parent_path());
}

HostFilename* FilenameJoin(const HostFilename* folder, const HostString* component) {
  HostState& state = Enter("filenames.join");
  if (!CheckFilename(state, folder, "filenames.join") || !CheckString(state, component, "filenames.join"))
    return nullptr;
  // The path operator adds a separator where one is needed: "/a" and "b" give "/a/b". An absolute
  // component replaces the folder instead, so "/a" and "/b" give "/b".
  return NewFilename(state, folder->path / component->utf8);
}

HostFilename* FilenameRelative(const HostString* text) {
  HostState& state = Enter("filenames.relative");
  if (!CheckString(state, text, "filenames.relative")) return nullptr;
  return NewFilename(state, std::filesystem::path(text->utf8));
}

HostFilename* FilenameStartupFolder() {
  HostState& state = Enter("filenames.startup_folder");
  // With no handle to check, the fault point is the one way to get null here. Each call makes a
  // new handle, which the caller has to destroy like the others.
  return NewFilename(state, state.options.startup_folder);
}

HostString* FilenameStem(const HostFilename* name) {
  HostState& state = Enter("filenames.stem");
  if (!CheckFilename(state, name, "filenames.stem")) return nullptr;
  // Only the last extension goes: "scene.tar.gz" gives "scene.tar", and ".profile" stays whole.
  // The answer is a string handle, so it belongs to the string table and not to filenames.destroy.
  return NewString(state, name->path.stem().string());
}

// A failed check also answers 0, so the caller can't tell it from two paths that differ.
int32_t FilenameEquals(const HostFilename* first, const HostFilename* second) {
  HostState& state = Enter("filenames.equals");
  if (!CheckFilename(state, first, "filenames.equals") || !CheckFilename(state, second, "filenames.equals"))
    return 0;
  return SamePath(first->path, second->path) ? 1 : 0;
}

void FilenameDestroy(HostFilename* name) {
  HostState& state = Enter("filenames.destroy");
  DestroyMadeForPlugin(state, state.filenames, name, "filenames.destroy");
}

}  // namespace

const HostFilenameTable& FilenameTable() {
  // Built on the first call and kept until the process ends, so the address handed out stays good.
  // The entries are matched to members by position.
  static const HostFilenameTable table = {
      sizeof(HostFilenameTable), FilenameCopy, FilenameDirectory, FilenameJoin,   FilenameRelative,
      FilenameStartupFolder,     FilenameStem, FilenameEquals,    FilenameDestroy};
  return table;
}

}  // namespace hostsim

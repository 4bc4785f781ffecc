// The host's file name table.
#include "hostsim/abi/host_tables.h"

#include <filesystem>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/string_table.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// Every function here that returns a file name ends in this one, so one fault point covers them
// all. Each result is a new object, marked for the plug-in to give back through FilenameDestroy.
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
  // Works on the text of the path without looking at the disk: S/tools/blur.ext gives S/tools, and
  // a lone "res" gives an empty path.
  return NewFilename(s, name->path.parent_path());
}

HostFilename* FilenameJoin(const HostFilename* folder, const HostString* component) {
  HostState& s = Enter("filenames.join");
  if (!CheckFilename(s, folder, "filenames.join") || !CheckString(s, component, "filenames.join"))
    return nullptr;
  // An absolute component replaces the folder instead of extending it, as the standard path
  // operator does.
  return NewFilename(s, folder->path / component->utf8);
}

HostFilename* FilenameRelative(const HostString* text) {
  HostState& s = Enter("filenames.relative");
  if (!CheckString(s, text, "filenames.relative")) return nullptr;
  return NewFilename(s, std::filesystem::path(text->utf8));
}

HostFilename* FilenameStartupFolder() {
  HostState& s = Enter("filenames.startup_folder");
  // Makes a fresh copy on each call, so each one must be destroyed separately.
  return NewFilename(s, s.options.startup_folder);
}

HostString* FilenameStem(const HostFilename* name) {
  HostState& s = Enter("filenames.stem");
  if (!CheckFilename(s, name, "filenames.stem")) return nullptr;
  // Drops only the last extension: "blur.v2.ext" gives "blur.v2". The result is a host string, not
  // a file name.
  return NewString(s, name->path.stem().string());
}

int32_t FilenameEquals(const HostFilename* a, const HostFilename* b) {
  HostState& s = Enter("filenames.equals");
  // A name that fails its check answers 0, which the caller cannot tell from two different paths.
  if (!CheckFilename(s, a, "filenames.equals") || !CheckFilename(s, b, "filenames.equals")) return 0;
  return SamePath(a->path, b->path) ? 1 : 0;
}

void FilenameDestroy(HostFilename* name) {
  HostState& s = Enter("filenames.destroy");
  DestroyMadeForPlugin(s, s.filenames, name, "filenames.destroy");
}

}  // namespace

const HostFilenameTable& FilenameTable() {
  static const HostFilenameTable table = {
      sizeof(HostFilenameTable), FilenameCopy, FilenameDirectory, FilenameJoin,   FilenameRelative,
      FilenameStartupFolder,     FilenameStem, FilenameEquals,    FilenameDestroy};
  return table;
}

}  // namespace hostsim

// The host's memory, strings, file names, console and diagnostics tables.
#include "hostsim/abi/host_tables.h"

#include <filesystem>
#include <string>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/table_checks.h"

namespace hostsim {

namespace {

// ---- memory ------------------------------------------------------------------

void* MemoryAllocClear(size_t size, const char* file, int32_t line) {
  return Enter("memory.alloc_clear").allocator.AllocateClear(size, file, line);
}

void* MemoryResize(void* block, size_t size, const char* file, int32_t line) {
  HostState& s = Enter("memory.resize");
  // A null block goes on to Resize unchecked; one the allocator does not hold is stopped here,
  // before Resize gets it.
  if (block != nullptr && !s.allocator.Holds(block)) {
    s.Breach("memory.resize: the block is not from the host's allocator");
    return nullptr;
  }
  return s.allocator.Resize(block, size, file, line);
}

void MemoryFreeBlock(void* block) {
  HostState& s = Enter("memory.free_block");
  // Free answers false for a block it does not hold, which covers a second free; null is accepted
  // and does nothing.
  if (block != nullptr && !s.allocator.Free(block)) {
    s.Breach("memory.free_block: the block was freed before, or is not from the host's allocator");
  }
}

// ---- strings -----------------------------------------------------------------

HostString* NewString(HostState& s, std::string text) {
  // The fault point is asked first, so an injected failure leaves nothing in s.strings.
  if (s.Fails(FaultPoint::kStringCreate)) return nullptr;
  auto string = std::make_unique<HostString>();
  string->utf8 = std::move(text);
  // Must be set before the string is handed out: DestroyMadeForPlugin reports a breach for an
  // object without it.
  string->made_for_plugin = true;
  return s.strings.Add(std::move(string));
}

HostString* StringCreate(const char* utf8) {
  HostState& s = Enter("strings.create");
  // Null text is a breach, not just a failure, and has to stop here: a std::string cannot be built
  // from a null pointer.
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
  // Stops at the first handle that fails, so tail is not checked once string has failed. The
  // answer is 0 for a null handle, a breach and an injected fault alike.
  if (!CheckString(s, string, "strings.append") || !CheckString(s, tail, "strings.append")) return 0;
  if (s.Fails(FaultPoint::kStringAppend)) return 0;
  // Copied first, so that string and tail may be one object: "ab" appended to itself gives "abab".
  const std::string appended = tail->utf8;
  string->utf8 += appended;
  return 1;
}

void StringDestroy(HostString* string) {
  HostState& s = Enter("strings.destroy");
  DestroyMadeForPlugin(s, s.strings, string, "strings.destroy");
}

// ---- file names --------------------------------------------------------------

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
  // The parent_path of a bare name such as "a.txt" is empty, so the answer is then a file name
  // with an empty path, not null. Null means a refused handle or an injected fault.
  return NewFilename(s, name->path.parent_path());
}

HostFilename* FilenameJoin(const HostFilename* folder, const HostString* component) {
  HostState& s = Enter("filenames.join");
  if (!CheckFilename(s, folder, "filenames.join") || !CheckString(s, component, "filenames.join"))
    return nullptr;
  // By the rules of std::filesystem, "a" / "b" gives a path of both parts, but an absolute
  // component replaces the folder altogether.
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
  // Only the last extension is dropped: "shot.tar.gz" gives "shot.tar". The answer is a string, so
  // the fault point that can fail it is kStringCreate, not kFilenameCreate.
  return NewString(s, name->path.stem().string());
}

int32_t FilenameEquals(const HostFilename* a, const HostFilename* b) {
  HostState& s = Enter("filenames.equals");
  // The answer 0 stands for two different paths, but also for a null or dead handle.
  if (!CheckFilename(s, a, "filenames.equals") || !CheckFilename(s, b, "filenames.equals")) return 0;
  return SamePath(a->path, b->path) ? 1 : 0;
}

void FilenameDestroy(HostFilename* name) {
  HostState& s = Enter("filenames.destroy");
  DestroyMadeForPlugin(s, s.filenames, name, "filenames.destroy");
}

// ---- console and diagnostics -------------------------------------------------

void ConsolePrintLine(const HostString* line) {
  HostState& s = Enter("console.print_line");
  if (!CheckString(s, line, "console.print_line")) return;
  s.effects.Record(ConsoleLine{line->utf8});
}

void DiagnosticsCritical(const char* text, const char* file, int32_t line) {
  HostState& s = Enter("diagnostics.critical");
  s.effects.Record(Critical{text != nullptr ? text : "", file != nullptr ? file : "", line});
}

}  // namespace

const HostMemoryTable& MemoryTable() {
  // The entries are positional, so their order must follow the fields of HostMemoryTable. The
  // static is built on the first call and lives until the program ends, so the reference stays
  // valid.
  static const HostMemoryTable table = {sizeof(HostMemoryTable), MemoryAllocClear, MemoryResize,
                                        MemoryFreeBlock};
  return table;
}

const HostStringTable& StringTable() {
  static const HostStringTable table = {sizeof(HostStringTable), StringCreate, StringFromInt64, StringAppend,
                                        StringDestroy};
  return table;
}

const HostFilenameTable& FilenameTable() {
  // FilenameCopy and FilenameDirectory have the same signature, so the compiler would accept them
  // swapped; keep to the order of the struct's fields.
  static const HostFilenameTable table = {
      sizeof(HostFilenameTable), FilenameCopy, FilenameDirectory, FilenameJoin,   FilenameRelative,
      FilenameStartupFolder,     FilenameStem, FilenameEquals,    FilenameDestroy};
  return table;
}

const HostConsoleTable& ConsoleTable() {
  static const HostConsoleTable table = {sizeof(HostConsoleTable), ConsolePrintLine};
  return table;
}

const HostDiagnosticsTable& DiagnosticsTable() {
  static const HostDiagnosticsTable table = {sizeof(HostDiagnosticsTable), DiagnosticsCritical};
  return table;
}

}  // namespace hostsim

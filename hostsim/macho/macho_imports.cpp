/*
 * Provides the functions a loaded dylib's imports are bound to, found by FindImport in a fixed
 * table. Two pieces of state sit behind them: the traced flag, which SetTracedFlag writes and
 * HostSysctl reports, and the list of exit functions, which HostCxaAtexit fills and
 * RunExitFunctions drains for one image at a time.
 */
#include "hostsim/macho/macho_imports.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace hostsim::macho {

namespace {

std::atomic<bool> traced_flag{false};

struct ExitFunction {
  void (*function)(void*);
  void* argument;
  // The key that ties an entry to its image; RunExitFunctions compares it with the header address
  // it is given.
  const void* dso;
};

std::mutex exit_functions_mutex;
std::vector<ExitFunction>& ExitFunctions() {
  static std::vector<ExitFunction> functions;
  return functions;
}

// The process record's layout on macOS x86-64: 648 bytes, the flag word at 32.
constexpr size_t kProcessRecordSize = 648;
constexpr size_t kProcessFlagsOffset = 32;
constexpr int kTraced = 0x800;
enum { kCtlKern = 1, kKernProc = 14, kKernProcPid = 1 };

int HostSysctl(int* name, unsigned name_length, void* old_value, size_t* old_length, void* new_value,
               size_t /*new_length*/) {
  // The one query a plug-in makes: its own process record, read only.
  if (name == nullptr || name_length != 4 || name[0] != kCtlKern || name[1] != kKernProc ||
      name[2] != kKernProcPid || name[3] != static_cast<int>(getpid()) || new_value != nullptr ||
      old_length == nullptr) {
    return -1;
  }
  // A null buffer asks for the size alone, so a caller can allocate 648 bytes and call again.
  if (old_value == nullptr) {
    *old_length = kProcessRecordSize;
    return 0;
  }
  if (*old_length < kProcessRecordSize) return -1;
  std::memset(old_value, 0, kProcessRecordSize);
  const int flags = traced_flag.load() ? kTraced : 0;
  // The rest of the record stays zero. When traced, the bytes at 32 to 35 read 00 08 00 00.
  std::memcpy(static_cast<unsigned char*>(old_value) + kProcessFlagsOffset, &flags, sizeof flags);
  *old_length = kProcessRecordSize;
  return 0;
}

int HostGetpid() {
  return static_cast<int>(getpid());
}

int HostCxaAtexit(void (*function)(void*), void* argument, void* dso) {
  std::lock_guard lock(exit_functions_mutex);
  ExitFunctions().push_back({function, argument, dso});
  return 0;
}

// Every import is bound at load, so the lazy binder's stubs never run; one
// that does means the loader missed a slot.
void HostStubBinder() {
  std::fputs("kestrove host: dyld_stub_binder was called, so a lazy import was left unbound at load\n",
             stderr);
  std::abort();
}

// std::floor and std::fmod are overloaded; these wrappers give the table one plain address for
// each.
double Floor(double value) {
  return std::floor(value);
}
double Fmod(double value, double divisor) {
  return std::fmod(value, divisor);
}

struct Import {
  const char* symbol;
  void* address;
};

// Mach-O puts an underscore before a C name, so __cxa_atexit is listed with three.
const Import kImports[] = {
    {"_floor", reinterpret_cast<void*>(&Floor)},
    {"_fmod", reinterpret_cast<void*>(&Fmod)},
    {"_getpid", reinterpret_cast<void*>(&HostGetpid)},
    {"_sysctl", reinterpret_cast<void*>(&HostSysctl)},
    {"___cxa_atexit", reinterpret_cast<void*>(&HostCxaAtexit)},
    {"dyld_stub_binder", reinterpret_cast<void*>(&HostStubBinder)},
};

}  // namespace

void* FindImport(const std::string& library, const std::string& symbol) {
  if (library != kSystemLibrary) return nullptr;
  for (const Import& import : kImports) {
    if (symbol == import.symbol) return import.address;
  }
  return nullptr;
}

void SetTracedFlag(bool traced) {
  traced_flag.store(traced);
}

void RunExitFunctions(const void* dso) {
  for (;;) {
    ExitFunction next{};
    {
      // The lock covers the search and removal but not the call, because an exit function may
      // register another through HostCxaAtexit, which takes the same mutex. The next round then
      // finds the new entry. Removing before calling keeps an entry from running twice.
      std::lock_guard lock(exit_functions_mutex);
      std::vector<ExitFunction>& functions = ExitFunctions();
      auto latest = functions.end();
      for (auto it = functions.begin(); it != functions.end(); ++it) {
        if (it->dso == dso) latest = it;
      }
      if (latest == functions.end()) return;
      next = *latest;
      functions.erase(latest);
    }
    next.function(next.argument);
  }
}

}  // namespace hostsim::macho

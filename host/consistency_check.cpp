#include "host/consistency_check.h"

namespace host {

namespace {

bool debugger_at_load = false;

#if defined(_WIN32)

// The process environment block's BeingDebugged byte, which is what the
// system's own debugger query reads; no import needed.
bool DebuggerAttached() {
  const unsigned char* environment_block;
  __asm__("movq %%gs:0x60, %0" : "=r"(environment_block));
  return environment_block[2] != 0;
}

#elif defined(__APPLE__)

extern "C" int sysctl(int* name, unsigned name_length, void* old_value, size_t* old_length, void* new_value,
                      size_t new_length);
extern "C" int getpid(void);

// The kernel's process record: its traced flag (P_TRACED) sits in the flag
// word at offset 32 of the record on x86-64.
bool DebuggerAttached() {
  enum { kCtlKern = 1, kKernProc = 14, kKernProcPid = 1, kFlagOffset = 32, kTraced = 0x800 };
  int name[4] = {kCtlKern, kKernProc, kKernProcPid, getpid()};
  alignas(8) unsigned char record[1024] = {};
  size_t length = sizeof(record);
  if (sysctl(name, 4, record, &length, nullptr, 0) != 0 || length < kFlagOffset + 4) return false;
  int flags;
  __builtin_memcpy(&flags, record + kFlagOffset, sizeof(flags));
  return (flags & kTraced) != 0;
}

#else

long SystemCall(long number, long first, long second, long third) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(first), "S"(second), "d"(third)
                   : "rcx", "r11", "memory");
  return result;
}

// The process's tracer from /proc, read with plain system calls so that the
// library needs nothing from the C library.
bool DebuggerAttached() {
  enum { kRead = 0, kOpen = 2, kClose = 3 };
  static const char kPath[] = "/proc/self/status";
  long file = SystemCall(kOpen, reinterpret_cast<long>(kPath), 0, 0);
  if (file < 0) return false;
  char status[4096];
  long length = SystemCall(kRead, file, reinterpret_cast<long>(status), sizeof(status) - 1);
  SystemCall(kClose, file, 0, 0);
  if (length <= 0) return false;
  static const char kField[] = "TracerPid:";
  for (long i = 0; i + static_cast<long>(sizeof(kField)) - 1 <= length; ++i) {
    long k = 0;
    while (kField[k] != '\0' && status[i + k] == kField[k]) ++k;
    if (kField[k] != '\0') continue;
    long j = i + k;
    while (j < length && (status[j] == ' ' || status[j] == '\t')) ++j;
    return j < length && status[j] >= '1' && status[j] <= '9';
  }
  return false;
}

#endif

}  // namespace

void NoteDebuggerAtLoad() {
  debugger_at_load = DebuggerAttached();
}

void FailCheck(const char* file, int32_t line) {
  Tables()->diagnostics->critical("Stop", file, line);
  if (debugger_at_load) __asm__ volatile("int3");
}

}  // namespace host

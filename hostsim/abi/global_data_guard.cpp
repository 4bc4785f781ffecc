#include "hostsim/abi/global_data_guard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace hostsim {

namespace {

// The guards armed now, for the fault handler. One host lives per process,
// so one slot is in use at a time; the others allow a second library.
constexpr int kSlots = 4;
std::atomic<GlobalDataGuard*> armed_guards[kSlots];
// Set as the process exits: the exit functions of a library still loaded
// then run, and may write its data.
std::atomic<bool> exiting{false};

const GlobalDataGuard* GuardLockedAt(uintptr_t address) {
  for (const std::atomic<GlobalDataGuard*>& slot : armed_guards) {
    const GlobalDataGuard* guard = slot.load();
    if (guard != nullptr && guard->LockedAt(address)) return guard;
  }
  return nullptr;
}

void UnlockAtExit() {
  exiting = true;
  for (std::atomic<GlobalDataGuard*>& slot : armed_guards) {
    if (GlobalDataGuard* guard = slot.load()) guard->Unlock();
  }
}

// Text to standard error from inside a fault: no allocation, no lock.
void WriteError(const char* text, size_t length);

void WriteError(const char* text) {
  WriteError(text, std::strlen(text));
}

void ReportWrite(const GlobalDataGuard& guard, uintptr_t address) {
  char hex[2 + 2 * sizeof address + 1] = "0x";
  size_t length = 2;
  bool leading = true;
  for (int shift = 8 * sizeof address - 4; shift >= 0; shift -= 4) {
    const unsigned digit = (address >> shift) & 0xF;
    if (leading && digit == 0 && shift > 0) continue;
    leading = false;
    hex[length++] = "0123456789abcdef"[digit];
  }
  hex[length] = '\0';
  WriteError("kestrove host: ");
  WriteError(guard.library().data(), guard.library().size());
  WriteError(" wrote to its global data at ");
  WriteError(hex);
  WriteError(" outside a call of its entry point\n");
}

#if defined(_WIN32)

void WriteError(const char* text, size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

// A write to a locked page ends the process with the code of the fault, as
// an unhandled one would, without the system's crash report after it.
LONG CALLBACK OnAccessViolation(EXCEPTION_POINTERS* pointers) {
  constexpr ULONG_PTR kWriteAccess = 1;
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2 ||
      record->ExceptionInformation[0] != kWriteAccess) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const uintptr_t address = record->ExceptionInformation[1];
  const GlobalDataGuard* guard = GuardLockedAt(address);
  if (guard == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  ReportWrite(*guard, address);
  TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

void InstallFaultHandler() {
  AddVectoredExceptionHandler(1, OnAccessViolation);
}

bool SetProtection(const DataPages& pages, bool writable) {
  DWORD previous = 0;
  return VirtualProtect(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin,
                        writable ? pages.writable_protection : PAGE_READONLY, &previous) != 0;
}

std::string SystemError() {
  return "error " + std::to_string(GetLastError());
}

#else

void WriteError(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

struct sigaction previous_action;

// Any other fault goes to the handler installed before (a sanitizer's, a
// fuzzer's), or gets the default action.
void OnSegmentationFault(int signal_number, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (const GlobalDataGuard* guard = GuardLockedAt(address)) {
    ReportWrite(*guard, address);
  } else if ((previous_action.sa_flags & SA_SIGINFO) != 0) {
    previous_action.sa_sigaction(signal_number, info, context);
    return;
  } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal_number);
    return;
  }
  // The default action stops the process as the handler returns: the
  // signal raised here is then delivered (and a fault would recur anyway).
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGSEGV, &default_action, nullptr);
  raise(SIGSEGV);
}

void InstallFaultHandler() {
  struct sigaction action = {};
  action.sa_sigaction = OnSegmentationFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous_action);
}

bool SetProtection(const DataPages& pages, bool writable) {
  return mprotect(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin,
                  static_cast<int>(writable ? pages.writable_protection : PROT_READ)) == 0;
}

std::string SystemError() {
  return std::strerror(errno);
}

#endif

// Once a process: the handler stays installed, as a handler installed
// after it may pass faults on to it.
void InstallOnce() {
  static const bool installed = [] {
    InstallFaultHandler();
    std::atexit(UnlockAtExit);
    return true;
  }();
  (void)installed;
}

// The library's path as standard error shows every name: control bytes as
// \xNN. Made here, since the fault handler may not allocate.
std::string PrintablePath(const std::string& path) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string printable;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      printable += c;
      continue;
    }
    printable += "\\x";
    printable += kDigits[byte >> 4];
    printable += kDigits[byte & 0xf];
  }
  return printable;
}

}  // namespace

bool GlobalDataGuard::Arm(const std::string& library, std::vector<DataPages> pages, std::string* error) {
  Disarm();
  InstallOnce();
  library_ = PrintablePath(library);
  pages_ = std::move(pages);
  for (int slot = 0; slot < kSlots && slot_ < 0; ++slot) {
    GlobalDataGuard* empty = nullptr;
    if (armed_guards[slot].compare_exchange_strong(empty, this)) slot_ = slot;
  }
  if (slot_ < 0) {
    if (error != nullptr)
      *error = "the host guards the global data of " + std::to_string(kSlots) + " libraries at most, and " +
               library + " would be one more";
    Forget();
    return false;
  }
  for (size_t index = 0; index < pages_.size(); ++index) {
    if (SetProtection(pages_[index], false)) continue;
    if (error != nullptr)
      *error = "cannot write-protect the global data of " + library + ": " + SystemError();
    while (index-- > 0) SetProtection(pages_[index], true);
    Forget();
    return false;
  }
  locked_ = true;
  return true;
}

void GlobalDataGuard::Disarm() {
  Unlock();
  Forget();
}

void GlobalDataGuard::Forget() {
  if (slot_ >= 0) armed_guards[slot_] = nullptr;
  slot_ = -1;
  pages_.clear();
  library_.clear();
}

void GlobalDataGuard::Unlock() {
  if (slot_ < 0 || !locked_) return;
  Protect(true);
  locked_ = false;
}

void GlobalDataGuard::Lock() {
  if (slot_ < 0 || locked_ || exiting) return;
  Protect(false);
  locked_ = true;
}

bool GlobalDataGuard::LockedAt(uintptr_t address) const {
  if (!locked_) return false;
  for (const DataPages& range : pages_) {
    if (address >= range.begin && address < range.end) return true;
  }
  return false;
}

// Pages the host changed before and cannot change now: neither the
// protection nor the plug-in's own writes would hold, so the host stops.
void GlobalDataGuard::Protect(bool writable) {
  for (const DataPages& range : pages_) {
    if (SetProtection(range, writable)) continue;
    std::fprintf(stderr, "kestrove host: cannot make the global data of %s %s: %s\n", library_.c_str(),
                 writable ? "writable" : "read-only", SystemError().c_str());
    std::abort();
  }
}

}  // namespace hostsim

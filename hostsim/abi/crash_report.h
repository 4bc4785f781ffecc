// What the host says when the plug-in's library crashes (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE) or aborts: one line on standard error naming the library,
// the signal, the address and its place in the library, and the action and
// script line the host was running; then what standard output holds is
// written and the host exits with a status of its own. Written with write(2)
// from the signal handler: nothing allocated, no lock taken.
#ifndef KESTROVE_HOSTSIM_ABI_CRASH_REPORT_H
#define KESTROVE_HOSTSIM_ABI_CRASH_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// A mapped part of the library, by the name a report gives it.
struct LibrarySegment {
  std::string name;
  uintptr_t start = 0;
  size_t length = 0;
};

// Installs the handlers, once a process. flush_output writes what standard
// output holds (it runs inside the handler); the host then exits with
// exit_status. A fault that another handler installed later passes on (the
// global data guard's) is reported too.
void InstallCrashReport(void (*flush_output)(), int exit_status);

// The library the report names, and where it lies; forgotten as it closes.
void NoteLibrary(const std::string& path, const std::vector<LibrarySegment>& segments);
void ForgetLibrary();

// The action the host runs now and its line of the script.
void NoteAction(const std::string& action, size_t line);

}  // namespace hostsim

#endif

/*
 * Reports a fatal signal from state prepared beforehand. NoteLibrary and NoteAction copy names,
 * addresses and the script line into fixed buffers while the host runs normally; OnCrash later
 * only reads them. It looks for the faulting address in the noted segments, walks the stack if
 * that fails, writes the report piece by piece, flushes and exits. InstallCrashReport has to run
 * first, as it sets the flush function, the exit status and the handler's stack.
 */
#include "hostsim/abi/crash_report.h"

#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace hostsim {

namespace {

// What the handler reads, kept in place: it may not allocate.
constexpr size_t kMostSegments = 16;
struct NamedSegment {
  char name[32];
  uintptr_t start;
  size_t length;
};
char library_path[4096];
NamedSegment library_segments[kMostSegments];
size_t library_segment_count = 0;
char action_name[64];
size_t action_line = 0;

void (*flush)() = nullptr;
int crash_status = 1;

// Cuts the text to fit and always terminates it: a 32-byte buffer keeps at most 31 characters. The
// capacity must be at least 1, or the subtraction wraps round.
void CopyText(char* to, size_t capacity, const std::string& text) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

void Write(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    // write may take only part of the text, so the loop goes on from where it stopped. On an error
    // it gives up, having nowhere else to report.
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteHex(uintptr_t value) {
  char text[2 + 2 * sizeof value + 1] = "0x";
  size_t length = 2;
  bool leading = true;
  for (int shift = 8 * sizeof value - 4; shift >= 0; shift -= 4) {
    const unsigned digit = (value >> shift) & 0xF;
    // Skips leading zeros but keeps the last digit, so 0 prints as 0x0 and 0x01a0 as 0x1a0.
    if (leading && digit == 0 && shift > 0) continue;
    leading = false;
    text[length++] = "0123456789abcdef"[digit];
  }
  text[length] = '\0';
  Write(text);
}

void WriteDecimal(size_t value) {
  char text[24];
  size_t at = sizeof text;
  text[--at] = '\0';
  // Digits are filled in from the end of the buffer, lowest first: 120 stores 0, 2, 1 and reads
  // forward as 120. The loop body runs before the test, so 0 still prints one digit.
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Write(text + at);
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    default:
      return "SIGABRT";
  }
}

const NamedSegment* SegmentAt(uintptr_t address) {
  for (size_t i = 0; i < library_segment_count; ++i) {
    const NamedSegment& segment = library_segments[i];
    // Subtracting instead of adding start and length avoids overflow at the top of the address
    // space. The end is excluded: start 0x1000 with length 0x200 covers 0x11ff but not 0x1200.
    if (address >= segment.start && address - segment.start < segment.length) return &segment;
  }
  return nullptr;
}

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void OnCrash(int signal_number, siginfo_t* /*info*/, void* context) {
  const auto* const machine = static_cast<const ucontext_t*>(context);
  // The instruction pointer at the time of the signal, read from the x86-64 register set.
  uintptr_t address = static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
  const NamedSegment* segment = SegmentAt(address);
  // An abort, or a fault in host code the library called: the library's
  // frame is further up the stack.
  if (segment == nullptr && library_segment_count > 0) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count && segment == nullptr; ++i) {
      // Frames run from the innermost outwards, so the first match is the library's frame nearest
      // the fault. The reported address is then a return address, just past the call.
      if ((segment = SegmentAt(reinterpret_cast<uintptr_t>(frames[i]))) != nullptr)
        address = reinterpret_cast<uintptr_t>(frames[i]);
    }
  }
  Write("kestrove host: ");
  if (segment != nullptr) {
    Write(library_path);
    Write(" crashed (");
    Write(SignalName(signal_number));
    Write(" at ");
    WriteHex(address);
    Write(", ");
    WriteHex(address - segment->start);
    Write(" into ");
    Write(segment->name);
  } else {
    Write("the host crashed (");
    Write(SignalName(signal_number));
    Write(" at ");
    WriteHex(address);
    Write(library_segment_count > 0 ? ", outside the library " : ", no library loaded");
    Write(library_path);
  }
  Write(")");
  if (action_name[0] != '\0') {
    Write(" during ");
    Write(action_name);
    Write(" on line ");
    WriteDecimal(action_line);
  }
  Write("\n");
  // Runs once the report is written, so trouble in the flush cannot cost the report. _exit does
  // not flush stdio itself and skips exit handlers and destructors.
  if (flush != nullptr) flush();
  _exit(crash_status);
}

// A stack of its own, so that a library that overflows its stack is reported too.
alignas(16) char handler_stack[64 * 1024];

}  // namespace

void InstallCrashReport(void (*flush_output)(), int exit_status) {
  flush = flush_output;
  crash_status = exit_status;
  // backtrace loads its unwinder on first use: here, not in the handler.
  void* frame;
  backtrace(&frame, 1);
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_sigaction = OnCrash;
  // SA_SIGINFO selects the three-argument handler, whose context OnCrash reads; SA_ONSTACK makes
  // it run on the stack given to sigaltstack above.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) sigaction(signal_number, &action, nullptr);
}

void NoteLibrary(const std::string& path, const std::vector<LibrarySegment>& segments) {
  library_segment_count = 0;
  CopyText(library_path, sizeof library_path, path);
  for (const LibrarySegment& segment : segments) {
    // Segments past the sixteenth are dropped, since the handler's table has a fixed size.
    if (library_segment_count == kMostSegments) break;
    NamedSegment& named = library_segments[library_segment_count++];
    CopyText(named.name, sizeof named.name, segment.name);
    named.start = segment.start;
    named.length = segment.length;
  }
}

void ForgetLibrary() {
  // A count of zero also skips the stack walk and changes the report's wording to "no library
  // loaded".
  library_segment_count = 0;
  library_path[0] = '\0';
}

void NoteAction(const std::string& action, size_t line) {
  CopyText(action_name, sizeof action_name, action);
  action_line = line;
}

}  // namespace hostsim

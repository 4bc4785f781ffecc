// The plug-in library's writable data, read-only outside calls of its entry
// point. The plug-in keeps its state in its instances, apart from what the
// entry point sets up, so a hook (any call through a registration record)
// that writes a global is a fault: the write stops the host at once, with a
// message that names the library.
#ifndef KESTROVE_HOSTSIM_ABI_GLOBAL_DATA_GUARD_H
#define KESTROVE_HOSTSIM_ABI_GLOBAL_DATA_GUARD_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// Whole pages of a library's writable data, with the protection its loader
// gave them (the system's value: PROT_* bits, or a PAGE_* constant).
struct DataPages {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  uint32_t writable_protection = 0;
};

class GlobalDataGuard {
 public:
  GlobalDataGuard() = default;
  ~GlobalDataGuard() { Disarm(); }
  GlobalDataGuard(const GlobalDataGuard&) = delete;
  GlobalDataGuard& operator=(const GlobalDataGuard&) = delete;

  // Guards the pages of the library named library and locks them. False with
  // error set, and nothing guarded, when they cannot be locked.
  bool Arm(const std::string& library, std::vector<DataPages> pages, std::string* error);
  // The pages writable again, as the loader left them, and no longer guarded.
  void Disarm();
  // Around each call of the entry point: writable during it, read-only after.
  void Unlock();
  void Lock();

  // The pages guarded; empty when disarmed.
  const std::vector<DataPages>& pages() const { return pages_; }
  // For the fault handler: whether address lies in a page locked now, and
  // the library the message names.
  bool LockedAt(uintptr_t address) const;
  const std::string& library() const { return library_; }

 private:
  void Protect(bool writable);
  // No longer seen by the fault handler; the pages as they are.
  void Forget();

  int slot_ = -1;
  std::atomic<bool> locked_{false};
  std::vector<DataPages> pages_;
  std::string library_;
};

}  // namespace hostsim

#endif

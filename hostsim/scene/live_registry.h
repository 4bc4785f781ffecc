// Checks that a handle the plug-in hands back still names a live host object.
//
// Tracked<T>: objects owned by the scene structure (nodes, containers, include
// lists, curves, keys) register themselves while they live. The sets are
// process-wide, which is why the stand-in runs one host per process.
//
// OwnedHandles<T>: objects handed out one by one (strings, values, ids, ...)
// are owned by the host's registry until destroyed, so whatever the plug-in
// leaks is still freed with the host.
#ifndef KESTROVE_HOSTSIM_LIVE_REGISTRY_H
#define KESTROVE_HOSTSIM_LIVE_REGISTRY_H

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace hostsim {

// T derives from Tracked<T> as its only base, so both share an address.
template <typename T>
class Tracked {
 public:
  static bool IsLive(const void* object) { return object != nullptr && Live().contains(object); }
  static size_t LiveCount() { return Live().size(); }

 protected:
  Tracked() { Live().insert(this); }
  Tracked(const Tracked&) : Tracked() {}
  Tracked& operator=(const Tracked&) { return *this; }
  ~Tracked() { Live().erase(this); }

 private:
  static std::unordered_set<const void*>& Live() {
    static std::unordered_set<const void*> live;
    return live;
  }
};

template <typename T>
class OwnedHandles {
 public:
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    objects_.emplace(raw, std::move(object));
    return raw;
  }
  bool Contains(const T* object) const { return object != nullptr && objects_.contains(object); }
  // Destroys the object; false when it is not held (destroyed before, or never handed out).
  bool Destroy(const T* object) { return objects_.erase(object) == 1; }
  template <typename Predicate>
  size_t CountIf(Predicate predicate) const {
    size_t count = 0;
    for (const auto& [raw, object] : objects_) count += predicate(*object) ? 1 : 0;
    return count;
  }
  void Clear() { objects_.clear(); }

 private:
  std::unordered_map<const T*, std::unique_ptr<T>> objects_;
};

}  // namespace hostsim

#endif

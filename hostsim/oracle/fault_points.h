// Every failable answer the host gives the plug-in passes one named fault
// point. A point counts its calls, and can be armed to fail its Nth call
// (counted from the arming), once or from then on. A fault sweep runs a
// scenario once to read the counters, then fails each reached call in turn.
#ifndef KESTROVE_HOSTSIM_FAULT_POINTS_H
#define KESTROVE_HOSTSIM_FAULT_POINTS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hostsim {

enum class FaultPoint {
  kAllocation,
  kStringCreate,
  kStringAppend,
  kFilenameCreate,
  kValueCreate,
  kParamIdCreate,
  kSubContainer,
  kCustomData,
  kLibraryFind,
  kBitmapCreate,
  kBitmapLoad,
  kResourceLoad,
  kDescriptionRegister,
  kDescriptionLoad,
  kDescriptionSettings,
  kDescriptionEntries,
  kParameterGet,
  kParameterSet,
  kDocumentTimeRead,
  kFrameRateRead,
  kTrackAllocate,
  kTrackCurve,
  kKeyAdd,
  kKeyValue,
  kTagObject,
  kRegisterPlugin,
  kStreamWrite,       // a value written to a tag's private data
  kIncludeList,       // an include list's count (0), object (none) or position (-1)
  kReferenceResolve,  // a weak reference resolves to none
  // The host's own writes of a document file (each chunk, the flush, the
  // rename into place): what a full disk or a lost drive does to a save.
  kFileWrite,
  // The host's own memory as it opens a document file: each object the
  // loader makes, and each name numbered after the load. A failed call
  // throws std::bad_alloc, as memory that runs out does.
  kHostMemory,
};

inline constexpr int kFaultPointCount = static_cast<int>(FaultPoint::kHostMemory) + 1;

// Stable lower-case name, such as "string_create"; used in effects and by the CLI.
std::string_view FaultPointName(FaultPoint point);
std::optional<FaultPoint> FaultPointFromName(std::string_view name);

class FaultPoints {
 public:
  // Fails the nth call (1-based) counted from now; with and_later, every call from it on.
  void Arm(FaultPoint point, int64_t nth, bool and_later = false);
  void Disarm(FaultPoint point);
  void DisarmAll();

  // Counts the call and answers whether it is to fail.
  bool Hit(FaultPoint point);

  int64_t Calls(FaultPoint point) const { return state(point).calls; }
  int64_t Failures(FaultPoint point) const { return state(point).failures; }
  // Zeroes every counter; armings stay, counted afresh.
  void ResetCounters();

 private:
  struct PointState {
    int64_t calls = 0;
    int64_t failures = 0;
    int64_t calls_since_armed = 0;
    int64_t armed_nth = 0;  // 0: not armed
    bool and_later = false;
  };
  const PointState& state(FaultPoint point) const { return points_[static_cast<size_t>(point)]; }
  PointState& state(FaultPoint point) { return points_[static_cast<size_t>(point)]; }

  std::array<PointState, kFaultPointCount> points_{};
};

}  // namespace hostsim

#endif

// Everything the host sees the plug-in do, in order: one type per kind of
// effect, each with the fields that kind has. The log is the oracle of the
// tests; the CLI shows the same effects as text lines or as JSON lines.
#ifndef KESTROVE_HOSTSIM_EFFECTS_H
#define KESTROVE_HOSTSIM_EFFECTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "hostsim/oracle/fault_points.h"
#include "hostsim/scene/datum.h"

namespace hostsim {

// The way a parameter was written: the plug-in's set_parameter call, straight
// into a container, by the user at the panel, or by the host animating a track.
enum class WriteRoute { kSetParameter, kContainer, kUser, kAnimation };

enum class TrackAction { kInserted, kRemoved };

enum class KeyAction { kAdded, kValueSet };

// A line the plug-in printed to the console.
struct ConsoleLine {
  std::string text;
};

struct ParameterWrite {
  std::string node;
  std::string document;  // of node; empty for a node in none
  int32_t id = 0;
  Datum value;
  WriteRoute route = WriteRoute::kSetParameter;
};

struct DirtyMark {
  std::string node;
  std::string document;  // of node; empty for a node in none
  int64_t flags = 0;
};

// The plug-in's report of a failed assertion of its own.
struct Critical {
  std::string text;
  std::string file;
  int32_t line = 0;
};

// An error the host reports.
struct HostMessage {
  std::string text;
};

// A track of an object's parameter put in or taken out.
struct TrackChange {
  std::string object;
  std::string document;    // empty for a track not yet inserted
  int32_t frame_rate = 0;  // of document, to give a key its frame; 0 when in none
  int32_t id = 0;          // the parameter
  TrackAction action = TrackAction::kInserted;
};

struct KeyChange {
  std::string object;
  std::string document;    // of the key's track; empty for a track not yet inserted
  int32_t frame_rate = 0;  // of document; 0 when in none
  int32_t id = 0;          // the parameter of the key's track
  HostTime time{0, 1};
  Datum value;  // none for a key added without one
  KeyAction action = KeyAction::kAdded;
};

struct Registration {
  int32_t id = 0;
  std::string name;  // the plug-in's; empty when it gave none
  bool accepted = false;
  std::string reason;  // of a refusal; empty when accepted
};

// The tagged allocator refused a block.
struct AllocationFailure {
  int64_t size = 0;
  std::string file;
  int32_t line = 0;
};

// A fault point made a host answer fail.
struct FaultInjected {
  FaultPoint point = FaultPoint::kAllocation;
  int64_t call = 0;  // the point's call count at the failure
};

struct ResourceFreed {
  int64_t value = 0;  // the value handed back with the resource
};

// A lifecycle or handle rule the plug-in broke.
struct Breach {
  std::string text;
};

using Effect = std::variant<ConsoleLine, ParameterWrite, DirtyMark, Critical, HostMessage, TrackChange,
                            KeyChange, Registration, AllocationFailure, FaultInjected, ResourceFreed, Breach>;

// The position of Kind among the effect's alternatives.
template <typename Kind, typename Alternatives = Effect>
inline constexpr size_t kEffectIndex = 0;
template <typename Kind, typename... Kinds>
inline constexpr size_t kEffectIndex<Kind, std::variant<Kinds...>> = [] {
  constexpr bool matches[] = {std::is_same_v<Kind, Kinds>...};
  size_t index = 0;
  while (index < sizeof...(Kinds) && !matches[index]) ++index;
  return index;
}();

// By default the log keeps every effect, for tests and tools that read them
// back. A sink is told of each effect as it is recorded; a log that keeps
// none only counts them, so that a program that shows effects as they come
// (the CLI) holds none of them, however long it runs.
class EffectLog {
 public:
  using Sink = std::function<void(const Effect&)>;

  void Record(Effect effect) {
    ++counts_[effect.index()];
    if (sink_) sink_(effect);
    if (keeping_) effects_.push_back(std::move(effect));
  }
  // Replaces the sink (an empty one: none).
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Whether effects recorded from now on are kept; those kept stay.
  void SetKeeping(bool keeping) { keeping_ = keeping; }

  // The kept effects, in order.
  const std::vector<Effect>& all() const { return effects_; }
  // The kept effects of one kind, in order.
  template <typename Kind>
  std::vector<Kind> Of() const {
    std::vector<Kind> matching;
    for (const Effect& effect : effects_) {
      if (const Kind* kind = std::get_if<Kind>(&effect)) matching.push_back(*kind);
    }
    return matching;
  }
  // Effects of the kind recorded since the last Clear, kept or not.
  template <typename Kind>
  size_t Count() const {
    static_assert(kEffectIndex<Kind> < std::variant_size_v<Effect>, "not a kind of effect");
    return counts_[kEffectIndex<Kind>];
  }
  void Clear() {
    effects_.clear();
    counts_.fill(0);
  }
  // Room for count effects, so that a measured run does not pay for the log's growth.
  void Reserve(size_t count) { effects_.reserve(count); }

 private:
  std::vector<Effect> effects_;
  std::array<size_t, std::variant_size_v<Effect>> counts_{};
  Sink sink_;
  bool keeping_ = true;
};

}  // namespace hostsim

#endif

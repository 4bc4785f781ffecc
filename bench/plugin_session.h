// The plug-in loaded into the stand-in host once for a whole benchmark run,
// with the scenes the benchmarks play. One host lives per process, so every
// benchmark builds its scene in this session and deletes it afterwards.
#ifndef KESTROVE_BENCH_PLUGIN_SESSION_H
#define KESTROVE_BENCH_PLUGIN_SESSION_H

#include <cstdint>
#include <vector>

#include "hostsim/host.h"

namespace kestrove_bench {

inline constexpr int32_t kFrameRate = 25;

// A library the session loads, with the tag type it registers and the
// parameter that holds a tag's include list.
struct PluginUnderTest {
  const char* path;
  int32_t tag_type;
  int32_t include_list_parameter;
};
// The real Kestrove library.
PluginUnderTest Kestrove();
// bench/floor_plugin.cpp: only the writes a tag cannot do without.
PluginUnderTest Floor();

struct Scene {
  HostNode* document = nullptr;
  HostNode* object = nullptr;  // carries the tag
  HostNode* tag = nullptr;
  std::vector<HostNode*> further_objects;  // not listed anywhere yet
};

class PluginSession {
 public:
  // Loads and starts the plug-in; aborts with a message when it cannot.
  explicit PluginSession(PluginUnderTest plugin = Kestrove());
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  hostsim::Host& host() { return host_; }

  // A document at kFrameRate with an object carrying the plug-in's tag, and
  // object_count further objects.
  Scene CreateScene(int32_t object_count = 0);
  // The further objects of scene as the include list of its tag.
  void ListFurtherObjects(const Scene& scene);
  void DeleteScene(Scene& scene);

  // Gives the tag the frame list 0, 2, 4, ... (listed_count frames) the quick
  // way: through the tag's read entry with a written stream.
  void ListEveryOtherFrame(HostNode* tag, int64_t listed_count);
  // Types frame into the tag and presses its add button, as a user does.
  void AddThroughButton(HostNode* tag, int32_t frame);
  // The document at frame, evaluated once, as one step of playback.
  void EvaluateAt(HostNode* document, int64_t frame);

 private:
  PluginUnderTest plugin_;
  hostsim::Host host_;
};

// Playback that steps forward one frame per evaluation through frames
// 0 .. length - 1 and starts again at 0.
class ForwardPlayback {
 public:
  ForwardPlayback(PluginSession& session, HostNode* document, int64_t length)
      : session_(session), document_(document), length_(length) {}
  void Step();

 private:
  PluginSession& session_;
  HostNode* document_;
  int64_t length_;
  int64_t frame_ = 0;
};

// Playback that jumps: frames 0 .. length - 1 in an order shuffled with a
// fixed seed, one per evaluation, then the same order again.
class RandomPlayback {
 public:
  RandomPlayback(PluginSession& session, HostNode* document, int64_t length, uint32_t seed);
  void Step();

 private:
  PluginSession& session_;
  HostNode* document_;
  std::vector<int64_t> order_;
  size_t next_ = 0;
};

// The effect log grows with every write. Timed loops clear it now and then
// with the timer paused, so its growth is not measured; recording an effect
// is part of the host's cost of a write and stays in the figures.
inline constexpr int64_t kEffectLogClearInterval = 4096;

}  // namespace kestrove_bench

#endif

// Fixed runs for instruction counting: the same scene and steps every run,
// so the count per step repeats on a busy machine.
//
//   kestrove_playback_scenario WHAT LISTED OBJECTS ORDER STEPS
//
// WHAT is tag (the Kestrove tag listing LISTED frames 0, 2, 4, ...), delayed
// (the same with Delay per object 1), opposite (the tag with its further objects as
// Opposite objects), tracks (the tag's bake, with the tag deleted), floor
// (bench/floor_plugin.cpp), panel (builds the tag's panel) or bake (presses
// the tag's bake button). OBJECTS further objects are in the Objects list
// of tag, delayed and floor, the Opposite objects of opposite; for bake they
// are pieces listed with Delay per object 1 and baked too. The playbacks
// evaluate STEPS frames of 0 .. 2*LISTED-1: the whole range evenly (each
// frame in turn, again and again when the range is shorter), ORDER forward
// or random (the same frames shuffled with a fixed seed); with objects
// after one evaluation uncounted, so that the figure is that of a plan
// already made. Only the functions named Measured* are meant to be counted
// (callgrind --toggle-collect=kestrove_bench::Measured*); the effect log is
// reserved beforehand, so its growth is not counted.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/plugin_session.h"
#include "res/description/kestrove.h"

namespace kestrove_bench {

__attribute__((noinline)) void MeasuredPlayback(PluginSession& session, HostNode* document,
                                                const std::vector<int64_t>& frames) {
  for (int64_t frame : frames) session.EvaluateAt(document, frame);
}

__attribute__((noinline)) void MeasuredPanels(PluginSession& session, HostNode* tag, int64_t steps) {
  for (int64_t i = 0; i < steps; ++i) session.host().BuildPanel(tag);
}

__attribute__((noinline)) void MeasuredBakes(PluginSession& session, HostNode* tag, int64_t steps) {
  for (int64_t i = 0; i < steps; ++i) session.host().PressButton(tag, KESTROVE_CONVERT);
}

namespace {

constexpr uint32_t kShuffleSeed = 20240601;

std::vector<int64_t> PlaybackFrames(int64_t length, int64_t steps, bool random) {
  std::vector<int64_t> frames(static_cast<size_t>(steps));
  for (int64_t i = 0; i < steps; ++i)
    frames[static_cast<size_t>(i)] = length >= steps ? i * length / steps : i % length;
  if (random) std::shuffle(frames.begin(), frames.end(), std::mt19937(kShuffleSeed));
  return frames;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s tag|delayed|opposite|tracks|floor|panel|bake LISTED OBJECTS forward|random STEPS\n",
               program);
  return 2;
}

}  // namespace

}  // namespace kestrove_bench

int main(int argc, char** argv) {
  using namespace kestrove_bench;
  if (argc != 6) return Usage(argv[0]);
  const std::string what = argv[1], order = argv[4];
  const int64_t listed = std::atoll(argv[2]), objects = std::atoll(argv[3]), steps = std::atoll(argv[5]);
  const bool known = what == "tag" || what == "delayed" || what == "opposite" || what == "tracks" ||
                     what == "floor" || what == "panel" || what == "bake";
  if (!known || (order != "forward" && order != "random") || listed <= 0 || objects < 0 || steps <= 0 ||
      (objects > 0 && (what == "tracks" || what == "panel"))) {
    return Usage(argv[0]);
  }
  PluginSession session(what == "floor" ? Floor() : Kestrove());
  Scene scene = session.CreateScene(static_cast<int32_t>(objects));
  if (what == "opposite") {
    session.host().SetIncludeList(scene.tag, scene.further_objects, KESTROVE_OPPOSITE);
  } else if (objects > 0) {
    session.ListFurtherObjects(scene);
  }
  if (what == "delayed" || (what == "bake" && objects > 0))
    session.host().SetTagParameter(scene.tag, KESTROVE_DELAY, 1);
  if (what == "bake" && objects > 0) session.host().SetTagParameter(scene.tag, KESTROVE_BAKE_OBJECTS, 1);
  if (what != "floor") session.ListEveryOtherFrame(scene.tag, listed);
  if (what == "tracks") {
    session.host().PressButton(scene.tag, KESTROVE_CONVERT);
    session.host().DeleteNode(scene.tag);
  }
  const std::vector<int64_t> frames = PlaybackFrames(2 * listed, steps, order == "random");
  if (objects > 0 && what != "bake") session.EvaluateAt(scene.document, frames.back());
  session.host().effects().Clear();
  // Two writes per object and step, and a track with its keys per bake.
  session.host().effects().Reserve(static_cast<size_t>(steps) * (2 * static_cast<size_t>(objects) + 4) +
                                   (what == "bake"
                                        ? static_cast<size_t>(steps) * (static_cast<size_t>(objects) + 1) *
                                              (4 * static_cast<size_t>(listed) + 8)
                                        : 0));
  if (what == "panel") {
    MeasuredPanels(session, scene.tag, steps);
  } else if (what == "bake") {
    MeasuredBakes(session, scene.tag, steps);
  } else {
    MeasuredPlayback(session, scene.document, frames);
  }
  session.DeleteScene(scene);
  return 0;
}

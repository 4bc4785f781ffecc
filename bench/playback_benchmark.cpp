// What the tag costs the host: evaluations during playback against the baked
// keyframes that would replace it, the include list, each listed and opposite
// object, a scene of pieces appearing one by one, adding frames through the
// button, the panel and the bake. Every figure goes through the real
// plug-in library in the stand-in host.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "bench/goal_report.h"
#include "bench/plugin_session.h"
#include "res/description/kestrove.h"

namespace kestrove_bench {
namespace {

PluginSession* session = nullptr;

// Frames 0, 2, 4, ... are listed, so a playback over twice the list's length
// meets a listed and an unlisted frame in turn, whatever the list's size.
int64_t PlaybackLength(int64_t listed) {
  return 2 * listed;
}

void ClearEffectLogNowAndThen(benchmark::State& state, int64_t step) {
  if (step % kEffectLogClearInterval != 0) return;
  state.PauseTiming();
  session->host().effects().Clear();
  state.ResumeTiming();
}

void PlayForward(benchmark::State& state, const Scene& scene, int64_t length) {
  ForwardPlayback playback(*session, scene.document, length);
  int64_t step = 0;
  for (auto _ : state) {
    playback.Step();
    ClearEffectLogNowAndThen(state, ++step);
  }
}

constexpr uint32_t kShuffleSeed = 20240601;

// Scrubbing and jumping: every step lands on a frame of the playback's range
// in a shuffled order.
void PlayRandomOrder(benchmark::State& state, const Scene& scene, int64_t length) {
  RandomPlayback playback(*session, scene.document, length, kShuffleSeed);
  int64_t step = 0;
  for (auto _ : state) {
    playback.Step();
    ClearEffectLogNowAndThen(state, ++step);
  }
}

// state.range(1): 0 plays forward, 1 in a random order.
void Play(benchmark::State& state, const Scene& scene) {
  const int64_t length = PlaybackLength(state.range(0));
  if (state.range(1) != 0) {
    PlayRandomOrder(state, scene, length);
  } else {
    PlayForward(state, scene, length);
  }
}

void TagPlayback(benchmark::State& state) {
  Scene scene = session->CreateScene();
  session->ListEveryOtherFrame(scene.tag, state.range(0));
  Play(state, scene);
  session->DeleteScene(scene);
}

// What a user has instead of the tag: its bake, with the tag deleted.
void TracksPlayback(benchmark::State& state) {
  Scene scene = session->CreateScene();
  session->ListEveryOtherFrame(scene.tag, state.range(0));
  session->host().PressButton(scene.tag, KESTROVE_CONVERT);
  session->host().DeleteNode(scene.tag);
  session->host().effects().Clear();
  Play(state, scene);
  session->DeleteScene(scene);
}

constexpr int64_t kIncludeListFrames = 10;

// Ten listed frames and an include list; with an edit, every frame the
// middle entry is replaced, alternately by a spare object and back.
void IncludeList(benchmark::State& state) {
  const int32_t objects = static_cast<int32_t>(state.range(0));
  const bool edit = state.range(1) != 0;
  Scene scene = session->CreateScene(objects + 1);
  HostNode* spare = scene.further_objects.back();
  std::vector<HostNode*> included(scene.further_objects.begin(), scene.further_objects.end() - 1);
  session->host().SetIncludeList(scene.tag, included);
  session->ListEveryOtherFrame(scene.tag, kIncludeListFrames);
  ForwardPlayback playback(*session, scene.document, PlaybackLength(kIncludeListFrames));
  playback.Step();
  int64_t step = 0;
  for (auto _ : state) {
    if (edit) {
      state.PauseTiming();
      HostNode*& middle = included[included.size() / 2];
      std::swap(middle, spare);
      session->host().SetIncludeList(scene.tag, included);
      state.ResumeTiming();
    }
    playback.Step();
    ClearEffectLogNowAndThen(state, ++step);
  }
  if (objects > 0) {
    state.counters["per_object"] = benchmark::Counter(
        objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  session->DeleteScene(scene);
}

// How the objects follow the tag: listed without a delay, listed with Delay
// per object 1, or as opposite objects.
enum class Following { kListed, kDelayed, kOpposite };

// Ten listed frames and state.range(0) objects following the tag as
// state.range(1) says; the time per evaluation and per object.
void ObjectsFollowing(benchmark::State& state) {
  const int32_t objects = static_cast<int32_t>(state.range(0));
  const auto following = static_cast<Following>(state.range(1));
  Scene scene = session->CreateScene(objects);
  session->host().SetIncludeList(scene.tag, scene.further_objects,
                                 following == Following::kOpposite ? KESTROVE_OPPOSITE : KESTROVE_OBJECTS);
  if (following == Following::kDelayed) session->host().SetTagParameter(scene.tag, KESTROVE_DELAY, 1);
  session->ListEveryOtherFrame(scene.tag, kIncludeListFrames);
  ForwardPlayback playback(*session, scene.document, PlaybackLength(kIncludeListFrames));
  playback.Step();
  int64_t step = 0;
  for (auto _ : state) {
    playback.Step();
    // The log holds two effects per object and evaluation.
    ClearEffectLogNowAndThen(state, step += objects);
  }
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  session->DeleteScene(scene);
}

constexpr int32_t kPieces = 5000;

// A fractured model: kPieces pieces in the Objects list, appearing one by one
// (Delay per object 1), baked with the pieces.
Scene PieceScene() {
  Scene scene = session->CreateScene(kPieces);
  session->ListFurtherObjects(scene);
  session->host().SetTagParameter(scene.tag, KESTROVE_DELAY, 1);
  session->host().SetTagParameter(scene.tag, KESTROVE_BAKE_OBJECTS, 1);
  session->ListEveryOtherFrame(scene.tag, kIncludeListFrames);
  return scene;
}

void PiecesPlayback(benchmark::State& state) {
  Scene scene = PieceScene();
  ForwardPlayback playback(*session, scene.document, PlaybackLength(kIncludeListFrames));
  playback.Step();
  int64_t step = 0;
  for (auto _ : state) {
    playback.Step();
    ClearEffectLogNowAndThen(state, step += kPieces);
  }
  session->DeleteScene(scene);
}

void PiecesBake(benchmark::State& state) {
  Scene scene = PieceScene();
  for (auto _ : state) {
    session->host().PressButton(scene.tag, KESTROVE_CONVERT);
    state.PauseTiming();
    session->host().effects().Clear();
    state.ResumeTiming();
  }
  session->DeleteScene(scene);
}

// The frames 0 .. count - 1, ascending or shuffled with a fixed seed.
std::vector<int32_t> FramesToAdd(int32_t count, bool random) {
  std::vector<int32_t> frames(static_cast<size_t>(count));
  std::iota(frames.begin(), frames.end(), 0);
  if (random) std::shuffle(frames.begin(), frames.end(), std::mt19937(kShuffleSeed));
  return frames;
}

// Each iteration: a new tag and count presses of its add button.
void AddFrames(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  const std::vector<int32_t> frames = FramesToAdd(count, state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene = session->CreateScene();
    state.ResumeTiming();
    int64_t step = 0;
    for (int32_t frame : frames) {
      session->AddThroughButton(scene.tag, frame);
      ClearEffectLogNowAndThen(state, ++step);
    }
    state.PauseTiming();
    session->DeleteScene(scene);
    state.ResumeTiming();
  }
  state.counters["per_add"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PanelBuild(benchmark::State& state) {
  Scene scene = session->CreateScene();
  session->ListEveryOtherFrame(scene.tag, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(session->host().BuildPanel(scene.tag));
  session->DeleteScene(scene);
}

void Bake(benchmark::State& state) {
  Scene scene = session->CreateScene();
  session->ListEveryOtherFrame(scene.tag, state.range(0));
  for (auto _ : state) {
    session->host().PressButton(scene.tag, KESTROVE_CONVERT);
    state.PauseTiming();
    session->host().effects().Clear();
    state.ResumeTiming();
  }
  session->DeleteScene(scene);
}

BENCHMARK(TagPlayback)->ArgNames({"listed", "random"})->ArgsProduct({{10, 1000, 100000, 1000000}, {0, 1}});
BENCHMARK(TracksPlayback)->ArgNames({"listed", "random"})->ArgsProduct({{10, 1000, 100000, 1000000}, {0, 1}});
BENCHMARK(IncludeList)
    ->ArgNames({"objects", "edit"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({1000, 1});
BENCHMARK(ObjectsFollowing)
    ->ArgNames({"objects", "following"})
    ->ArgsProduct({{10, 1000, 10000},
                   {static_cast<int64_t>(Following::kListed), static_cast<int64_t>(Following::kDelayed),
                    static_cast<int64_t>(Following::kOpposite)}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PiecesPlayback)->Unit(benchmark::kMicrosecond);
BENCHMARK(PiecesBake)->Unit(benchmark::kMillisecond);
BENCHMARK(AddFrames)
    ->ArgNames({"frames", "random"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PanelBuild)->ArgName("listed")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bake)->ArgName("listed")->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrove_bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("Random orders are shuffled with the fixed seed %u.\n", kestrove_bench::kShuffleSeed);
  kestrove_bench::PluginSession plugin_session;
  kestrove_bench::session = &plugin_session;
  // Colour only on a terminal, so that a CI log stays plain text.
  kestrove_bench::GoalReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                              : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals();
  kestrove_bench::session = nullptr;
  benchmark::Shutdown();
  return 0;
}

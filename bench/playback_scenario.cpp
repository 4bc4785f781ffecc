// A fixed playback for instruction counting: the same scene and frames every
// run, so the count per evaluation repeats on a busy machine.
//
//   kestrove_playback_scenario tag|tracks LISTED EVALUATIONS
//
// plays EVALUATIONS frames forward over a tag listing LISTED frames (0, 2,
// 4, ...), or over the tag's baked tracks with the tag deleted. Only
// PlayScenario is meant to be counted (callgrind --toggle-collect).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/plugin_session.h"
#include "res/description/kestrove.h"

namespace kestrove_bench {

__attribute__((noinline)) void PlayScenario(PluginSession& session, HostNode* document, int64_t listed,
                                            int64_t evaluations) {
  ForwardPlayback playback(session, document, 2 * listed);
  for (int64_t i = 0; i < evaluations; ++i) playback.Step();
}

}  // namespace kestrove_bench

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "tag") != 0 && std::strcmp(argv[1], "tracks") != 0)) {
    std::fprintf(stderr, "usage: %s tag|tracks LISTED EVALUATIONS\n", argv[0]);
    return 2;
  }
  const bool tracks = std::strcmp(argv[1], "tracks") == 0;
  const int64_t listed = std::atoll(argv[2]);
  const int64_t evaluations = std::atoll(argv[3]);
  if (listed <= 0 || evaluations <= 0) {
    std::fprintf(stderr, "LISTED and EVALUATIONS must be positive\n");
    return 2;
  }
  kestrove_bench::PluginSession session;
  kestrove_bench::Scene scene = session.CreateScene();
  session.ListEveryOtherFrame(scene.tag, listed);
  if (tracks) {
    session.host().PressButton(scene.tag, KESTROVE_CONVERT);
    session.host().DeleteNode(scene.tag);
  }
  session.host().effects().Clear();
  kestrove_bench::PlayScenario(session, scene.document, listed, evaluations);
  session.DeleteScene(scene);
  return 0;
}

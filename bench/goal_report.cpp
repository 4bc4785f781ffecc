/*
 * Files the time of every kept repetition under its benchmark's name and turns those times into
 * printed tables and goals marked met or missed. ReportRuns gathers nanoseconds while the library
 * runs the benchmarks, so PrintGoals belongs after RunSpecifiedBenchmarks. Runs are looked up by
 * the exact names the library builds from the BENCHMARK registrations: renaming a benchmark or one
 * of its arguments there makes its lines vanish here without an error. The playback and the open
 * benchmark share this reporter, and each prints just the sections its own runs fill.
 */
#include "bench/goal_report.h"

#include <algorithm>
#include <cstdio>

namespace kestrove_bench {

namespace {

struct Goal {
  const char* what;
  // Both names must equal a run's full name, arguments included, as in
  // TagPlayback/listed:1000/random:0; a goal whose name matches no run is skipped silently.
  std::string numerator;
  std::string denominator;
  double goal;  // the median ratio must not exceed this
};

// The goals that are ratios of two runs' times per iteration. The floor and
// the per-object goals need a second plug-in in the host, so they are
// counted by bench/callgrind_playback.sh instead.
const std::vector<Goal>& Goals() {
  // An AddFrames iteration makes all its adds, so ten times the frames costs about 10 times as
  // much when an add's cost is constant; the limit of 15 leaves room above that. The evaluation
  // goals compare single steps, hence a limit close to 1.
  static const std::vector<Goal> goals = {
      {"tag / baked tracks, 1,000 listed, sequential", "TagPlayback/listed:1000/random:0",
       "TracksPlayback/listed:1000/random:0", 1.0},
      {"tag / baked tracks, 1,000 listed, random order", "TagPlayback/listed:1000/random:1",
       "TracksPlayback/listed:1000/random:1", 1.0},
      {"evaluation, 1,000,000 vs 10 listed, sequential", "TagPlayback/listed:1000000/random:0",
       "TagPlayback/listed:10/random:0", 1.1},
      {"evaluation, 1,000,000 vs 10 listed, random order", "TagPlayback/listed:1000000/random:1",
       "TagPlayback/listed:10/random:1", 1.1},
      {"100,000 vs 10,000 adds, ascending", "AddFrames/frames:100000/random:0",
       "AddFrames/frames:10000/random:0", 15.0},
      {"100,000 vs 10,000 adds, random order", "AddFrames/frames:100000/random:1",
       "AddFrames/frames:10000/random:1", 15.0},
  };
  return goals;
}

// The goals that are times of one run: the longest its median iteration may take.
struct TimeGoal {
  const char* what;
  std::string run;
  // In seconds, while the stored times are nanoseconds; PrintGoals converts before it compares.
  double seconds;
};

const std::vector<TimeGoal>& TimeGoals() {
  static const std::vector<TimeGoal> goals = {
      {"open of 8,000 tags of one name", "OpenSameNamedTags/tags:8000", 1.0},
      {"open of a track of 400,000 keys", "OpenKeysAscending/keys:400000", 1.0},
      {"refusal of 400,000 keys stored descending", "OpenKeysDescending/keys:400000", 1.0},
  };
  return goals;
}

// Takes a copy because sorting the stored times would break the pairing of repetitions by
// position. An even count averages the two middle values: 1, 2, 3, 10 gives 2.5. The values must
// not be empty, or the even branch would index before the start; callers check that first.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void GoalReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions the library also reports aggregates such as the mean and the standard
    // deviation as runs; stored, they would count as further repetitions.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // The adjusted time is per iteration in the run's own unit. Dividing by the units in a second
    // gives seconds: 2.5 ms is 2.5 / 1000 * 1e9 = 2,500,000 ns. Runs registered with different
    // units can therefore be compared.
    nanoseconds_[run.benchmark_name()].push_back(run.GetAdjustedRealTime() /
                                                 benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
  }
}

std::optional<GoalReporter::Spread> GoalReporter::Ratio(const std::string& numerator,
                                                        const std::string& denominator) const {
  auto top = nanoseconds_.find(numerator);
  auto bottom = nanoseconds_.find(denominator);
  if (top == nanoseconds_.end() || bottom == nanoseconds_.end()) return std::nullopt;
  std::vector<double> ratios;
  // Pairs stop at the shorter list. Times of 20 and 30 against 10 and 10 give the ratios 2 and 3,
  // so a median of 2.5 with a spread of 2..3; it is the median of the ratios, not the ratio of two
  // medians.
  for (size_t k = 0; k < top->second.size() && k < bottom->second.size(); ++k) {
    ratios.push_back(top->second[k] / bottom->second[k]);
  }
  if (ratios.empty()) return std::nullopt;
  return Spread{Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratios.size()};
}

// The step per object of run, with objects objects: its evaluation minus the
// one without a list, per repetition pair.
std::optional<GoalReporter::Spread> GoalReporter::PerObject(const std::string& run, int objects) const {
  auto with = nanoseconds_.find(run);
  // This run also lists ten frames and serves as the baseline for ObjectsFollowing and the edited
  // lists too. Filtering it out empties both per-object tables.
  auto without = nanoseconds_.find("IncludeList/objects:0/edit:0");
  if (with == nanoseconds_.end() || without == nanoseconds_.end()) return std::nullopt;
  std::vector<double> steps;
  for (size_t k = 0; k < with->second.size() && k < without->second.size(); ++k) {
    // 52,000 ns with 1,000 objects against 2,000 ns without a list is 50 ns per object. Noise can
    // make a small step negative. objects must not be zero.
    steps.push_back((with->second[k] - without->second[k]) / objects);
  }
  if (steps.empty()) return std::nullopt;
  return Spread{Median(steps), *std::min_element(steps.begin(), steps.end()),
                *std::max_element(steps.begin(), steps.end()), steps.size()};
}

void GoalReporter::PrintGoals() const {
  // A section is printed when any of its runs was not filtered out.
  const auto section = [](const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::printf("\n%s\n", title);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  };
  // One buffer serves every table; each push_back copies the text into a string before the next
  // snprintf overwrites it. Longer text is cut at 199 characters.
  char line[200];

  std::vector<std::string> playback;
  for (const char* random : {"0", "1"}) {
    for (const char* listed : {"10", "1000", "100000", "1000000"}) {
      const std::string arguments = std::string("/listed:") + listed + "/random:" + random;
      auto ratio = Ratio("TagPlayback" + arguments, "TracksPlayback" + arguments);
      if (!ratio) continue;
      std::snprintf(line, sizeof line, "  %-10s %8s listed frames: tag / tracks %.2f (%.2f..%.2f, %zu pairs)",
                    random[0] == '0' ? "sequential" : "random", listed, ratio->median, ratio->low,
                    ratio->high, ratio->pairs);
      playback.push_back(line);
    }
  }
  section("Tag / baked tracks, the same playback side by side (median, lowest..highest of the pairs):",
          playback);

  std::vector<std::string> per_object;
  for (const char* edit : {"0", "1"}) {
    for (int objects : {10, 1000}) {
      auto step = PerObject("IncludeList/objects:" + std::to_string(objects) + "/edit:" + edit, objects);
      if (!step) continue;
      std::snprintf(line, sizeof line, "  %4d objects, %s: %8.1f ns per object (%.1f..%.1f)", objects,
                    edit[0] == '0' ? "unchanged list " : "one edit a frame", step->median, step->low,
                    step->high);
      per_object.push_back(line);
    }
  }
  section("Include-list step per object (evaluation minus the one without a list):", per_object);

  std::vector<std::string> following;
  const char* const kFollowing[] = {"listed, delay 0", "listed, delay 1", "opposite"};
  // kind is both the index into kFollowing and the following argument in the run's name, so the
  // labels must keep the order of the Following enumerators in bench/playback_benchmark.cpp.
  for (int kind = 0; kind < 3; ++kind) {
    for (int objects : {10, 1000, 10000}) {
      auto step = PerObject(
          "ObjectsFollowing/objects:" + std::to_string(objects) + "/following:" + std::to_string(kind),
          objects);
      if (!step) continue;
      std::snprintf(line, sizeof line, "  %5d objects, %-15s: %8.1f ns per object (%.1f..%.1f)", objects,
                    kFollowing[kind], step->median, step->low, step->high);
      following.push_back(line);
    }
  }
  section("Time per object and evaluation, 10 listed frames (evaluation minus the one without a list):",
          following);

  std::vector<std::string> pieces;
  for (const char* run : {"PiecesPlayback", "PiecesBake"}) {
    auto found = nanoseconds_.find(run);
    if (found == nanoseconds_.end() || found->second.empty()) continue;
    // The seventh letter tells the two names apart: P in PiecesPlayback, B in PiecesBake.
    std::snprintf(line, sizeof line, "  %-16s %10.3f ms (%.3f..%.3f)",
                  run[6] == 'P' ? "one evaluation" : "one bake", Median(found->second) / 1e6,
                  *std::min_element(found->second.begin(), found->second.end()) / 1e6,
                  *std::max_element(found->second.begin(), found->second.end()) / 1e6);
    pieces.push_back(line);
  }
  section("5,000 pieces appearing one by one (Delay per object 1, 10 listed frames), baked with the pieces:",
          pieces);

  std::vector<std::string> goals;
  for (const Goal& goal : Goals()) {
    auto ratio = Ratio(goal.numerator, goal.denominator);
    if (!ratio) continue;
    // The verdict uses the unrounded median: a ratio of 1.004 prints as 1.00x and still misses a
    // goal of 1.0.
    std::snprintf(line, sizeof line, "  %-52s %6.2fx (%.2f..%.2f)  goal <= %.1fx: %s", goal.what,
                  ratio->median, ratio->low, ratio->high, goal.goal,
                  ratio->median <= goal.goal ? "met" : "missed");
    goals.push_back(line);
  }
  for (const TimeGoal& goal : TimeGoals()) {
    auto found = nanoseconds_.find(goal.run);
    if (found == nanoseconds_.end() || found->second.empty()) continue;
    const std::vector<double>& times = found->second;
    const double median = Median(times) / 1e9;
    // Unlike a ratio, which may equal its goal, a time must stay strictly below it.
    std::snprintf(line, sizeof line, "  %-52s %6.3f s (%.3f..%.3f)  goal < %.1f s: %s", goal.what, median,
                  *std::min_element(times.begin(), times.end()) / 1e9,
                  *std::max_element(times.begin(), times.end()) / 1e9, goal.seconds,
                  median < goal.seconds ? "met" : "missed");
    goals.push_back(line);
  }
  section("Goals (median of the repetitions, of the pairs of them for a ratio):", goals);
}

}  // namespace kestrove_bench

#include "bench/goal_report.h"

#include <cstdio>

namespace kestrove_bench {

namespace {

struct Ratio {
  const char* what;
  std::string numerator;
  std::string denominator;
  double goal;  // the ratio must not exceed this
  const char* goal_text;
};

// Each goal as a ratio of two runs' times per iteration.
const std::vector<Ratio>& Goals() {
  static const std::vector<Ratio> goals = {
      {"evaluation per frame, 1,000,000 vs 10 listed frames", "TagPlayback/listed:1000000/random:0",
       "TagPlayback/listed:10/random:0", 2.0, "within 2x"},
      {"tag / baked tracks, 1,000 listed frames", "TagPlayback/listed:1000/random:0",
       "TracksPlayback/listed:1000/random:0", 1.5, "within 1.5x"},
      {"100,000 vs 10,000 adds, ascending", "AddFrames/frames:100000/random:0",
       "AddFrames/frames:10000/random:0", 15.0, "about 15x at most"},
      {"100,000 vs 10,000 adds, random order", "AddFrames/frames:100000/random:1",
       "AddFrames/frames:10000/random:1", 15.0, "about 15x at most"},
  };
  return goals;
}

const char* Verdict(double ratio, double goal) {
  return ratio <= goal ? "met" : "MISSED";
}

}  // namespace

void GoalReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    nanoseconds_[run.benchmark_name()] =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
  }
}

std::optional<double> GoalReporter::Nanoseconds(const std::string& name) const {
  auto found = nanoseconds_.find(name);
  if (found == nanoseconds_.end()) return std::nullopt;
  return found->second;
}

void GoalReporter::PrintGoals() const {
  std::printf("\nTag / baked tracks, the same playback side by side:\n");
  for (const char* random : {"0", "1"}) {
    for (const char* listed : {"10", "1000", "100000", "1000000"}) {
      const std::string arguments = std::string("/listed:") + listed + "/random:" + random;
      auto tag = Nanoseconds("TagPlayback" + arguments);
      auto tracks = Nanoseconds("TracksPlayback" + arguments);
      if (!tag || !tracks) continue;
      std::printf("  %-10s %8s listed frames: tag %9.0f ns, tracks %9.0f ns, tag / tracks %.2f\n",
                  random[0] == '0' ? "sequential" : "random", listed, *tag, *tracks, *tag / *tracks);
    }
  }

  std::printf("\nInclude-list step per object (evaluation minus the one without a list):\n");
  auto base = Nanoseconds("IncludeList/objects:0/edit:0");
  std::optional<double> per_object_10;
  std::optional<double> per_object_1000;
  for (const char* edit : {"0", "1"}) {
    for (int objects : {10, 1000}) {
      auto total = Nanoseconds("IncludeList/objects:" + std::to_string(objects) + "/edit:" + edit);
      if (!base || !total) continue;
      double per_object = (*total - *base) / objects;
      std::printf("  %4d objects, %s: %8.1f ns per object\n", objects,
                  edit[0] == '0' ? "unchanged list " : "one edit a frame", per_object);
      if (edit[0] == '0') (objects == 10 ? per_object_10 : per_object_1000) = per_object;
    }
  }

  std::printf("\nGoals:\n");
  for (const Ratio& ratio : Goals()) {
    auto numerator = Nanoseconds(ratio.numerator);
    auto denominator = Nanoseconds(ratio.denominator);
    if (!numerator || !denominator) continue;
    double value = *numerator / *denominator;
    std::printf("  %-52s %6.2fx  (goal %s)  %s\n", ratio.what, value, ratio.goal_text,
                Verdict(value, ratio.goal));
  }
  if (per_object_10 && per_object_1000) {
    // Linear: the cost per object stays the same as the list grows.
    double value = *per_object_1000 / *per_object_10;
    std::printf("  %-52s %6.2fx  (goal linear, about 1x)  %s\n",
                "include list per object, unchanged, 1,000 vs 10", value, Verdict(value, 1.5));
  }
}

}  // namespace kestrove_bench

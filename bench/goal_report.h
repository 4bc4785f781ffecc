// Prints the benchmark figures as the console reporter does, keeps each
// run's time per iteration, and at the end prints the ratios that the
// performance goals are stated in.
#ifndef KESTROVE_BENCH_GOAL_REPORT_H
#define KESTROVE_BENCH_GOAL_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrove_bench {

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  explicit GoalReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // The ratio table; a goal whose runs were filtered out is left out.
  void PrintGoals() const;

 private:
  // Real time per iteration in nanoseconds, by benchmark name.
  std::optional<double> Nanoseconds(const std::string& name) const;
  std::map<std::string, double> nanoseconds_;
};

}  // namespace kestrove_bench

#endif

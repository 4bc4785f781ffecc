// Prints the benchmark figures as the console reporter does, keeps the time
// per iteration of each repetition of each run, and at the end prints the
// ratios that the performance goals are stated in: per pair of repetitions
// of the two runs (the k-th of one against the k-th of the other, which a
// randomly interleaved run makes at nearby times), their median and spread;
// and the goals that are the time of one run, its median repetition.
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
  // The ratio tables and the goals; a goal whose runs were filtered out is
  // left out, and a table with none of its runs.
  void PrintGoals() const;

 private:
  struct Spread {
    double median;
    double low;
    double high;
    size_t pairs;
  };
  // numerator's time over denominator's, per pair of repetitions; none when
  // either run was filtered out.
  std::optional<Spread> Ratio(const std::string& numerator, const std::string& denominator) const;
  std::optional<Spread> PerObject(const std::string& run, int objects) const;
  // Real time per iteration in nanoseconds of each repetition, by benchmark name.
  std::map<std::string, std::vector<double>> nanoseconds_;
};

}  // namespace kestrove_bench

#endif

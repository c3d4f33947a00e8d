// A console reporter that keeps one time per benchmark function, so a benchmark can print ratios of
// twins. With --benchmark_repetitions the median row stands for the function (the mean when no median
// was reported); the repetitions themselves and the spread rows (stddev, cv) are never taken as a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      Times& t = times_[r.run_name.function_name];
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Iteration) {
        t.single = seconds;
      } else if (r.aggregate_name == "median") {
        t.median = seconds;
      } else if (r.aggregate_name == "mean") {
        t.mean = seconds;
      }
    }
  }

  // Real seconds per iteration of a benchmark function; 0 when it did not run.
  double Seconds(const std::string& function) const {
    const auto t = times_.find(function);
    if (t == times_.end()) return 0;
    if (t->second.median > 0) return t->second.median;
    if (t->second.mean > 0) return t->second.mean;
    return t->second.single;
  }

  // numerator / denominator, or 0 when either did not run.
  double Ratio(const std::string& numerator, const std::string& denominator) const {
    const double n = Seconds(numerator), d = Seconds(denominator);
    return n > 0 && d > 0 ? n / d : 0;
  }

 private:
  struct Times {
    double single = 0, median = 0, mean = 0;
  };
  std::map<std::string, Times> times_;
};

}  // namespace bench

// What the benchmarks of the pictures share: the figures of a run by name (the median of a
// benchmark run several times, else its one run), the "target" lines scripts/bench prints, and
// figures measured in a process of the benchmark's own (peak memory above all, which only a
// fresh process shows alone).
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace qm::bench {

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration)
        ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
      else if (r.aggregate_name == "median")
        ms_[r.run_name.str()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The figure of the first run whose name starts with `prefix` (the name as registered, before
  // the options Google Benchmark appends); -1 when none ran.
  double Find(const std::string& prefix) const {
    for (const auto& [name, value] : ms_)
      if (name.rfind(prefix, 0) == 0) return value;
    return -1;
  }

 private:
  std::map<std::string, double> ms_;
};

// A negative figure is one that could not be measured, which is never within its limit.
inline void Target(const std::string& name, double measured, double limit) {
  std::printf("target %s %.3f %.3f %s\n", name.c_str(), measured, limit,
              measured >= 0 && measured <= limit ? "ok" : "over");
}

// This process's peak resident memory so far, in MB.
inline double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs this program again with `mode` and `argument`, and reads the number it prints; -1 on
// failure.
inline double FromChild(const char* mode, const std::string& argument) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return -1;
  const std::string command = "'" + self.string() + "' " + mode + " '" + argument + "'";
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  double value = -1;
  if (std::fscanf(child, "%lf", &value) != 1) value = -1;
  return pclose(child) == 0 ? value : -1;
}

}  // namespace qm::bench

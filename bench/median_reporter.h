#pragma once
// A console reporter that also keeps each benchmark's median wall and CPU times, so a bench
// program can print its ratios after the usual table.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace ws::bench {

class TMedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                CpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Medians;
    std::map<std::string, double> CpuMedians;
};

} // namespace ws::bench

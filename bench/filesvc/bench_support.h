// What the file-services benchmarks share: a temporary folder, a reporter that keeps each
// benchmark's time so that ratios can be printed after the run, and a numeric flag.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "figure.h"
#include "support/host_files.h"

namespace filesvc_bench {

namespace fs = std::filesystem;

using test_support::TempFolder;

// The console report, and each benchmark's mean real time per iteration kept by name.
class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // A run that stopped on an error keeps no time, so that its figure fails.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                seconds_[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

  private:
    std::map<std::string, double> seconds_;
};

// Takes "--NAME=VALUE" out of the command line, or gives `fallback`.
inline long long takeFlag(int& argc, char** argv, const char* name, long long fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            const long long value = std::atoll(argv[i] + prefix.size());
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            return value;
        }
    }
    return fallback;
}

inline void printRatio(const char* what, double measured, double baseline, double target) {
    // "FIGURE / BASELINE" also goes into the table of figures.
    const std::string text(what);
    const auto slash = text.find(" / ");
    const std::string goal =
        target > 0.0 ? "at most " + std::to_string(target).substr(0, 4) : "none (shown beside)";
    if (measured <= 0.0 || baseline <= 0.0) {
        std::printf("%-44s  (not measured: a run failed)\n", what);
        if (slash != std::string::npos) {
            bench::printFailedFigure(text.substr(0, slash), text.substr(slash + 3), goal);
        }
        return;
    }
    const double ratio = measured / baseline;
    if (slash != std::string::npos) {
        bench::printFigure(text.substr(0, slash), text.substr(slash + 3), ratio, goal);
    }
    if (target > 0.0) {
        std::printf("%-44s %6.3fx  (target at most %.2fx: %s)\n", what, ratio, target,
                    ratio <= target ? "met" : "NOT met");
    } else {
        std::printf("%-44s %6.3fx\n", what, ratio);
    }
}

}  // namespace filesvc_bench

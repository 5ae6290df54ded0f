// Timing helpers of the DOS benchmarks: the shared temporary folder, a median of repeated runs and
// `--name=value` flags (from measure.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure.h"
#include "support/host_files.h"

namespace dos_bench {

using bench::flag;
using bench::textFlag;
using test_support::TempFolder;

/// Wall times of repeated runs of one side of a comparison.
struct Timings {
    std::vector<double> seconds;

    /// The median; not a number when there were no runs.
    double median() const { return bench::median(seconds); }
    /// The fastest run: the least disturbed by other work on the machine.
    double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
};

/// Times one call of `body` into `timings`.
inline void timeOnce(Timings& timings, const std::function<void()>& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    auto end = std::chrono::steady_clock::now();
    timings.seconds.push_back(std::chrono::duration<double>(end - start).count());
}

/// `runs` timed calls of `body`.
inline Timings timeRuns(int runs, const std::function<void()>& body) {
    Timings timings;
    for (int i = 0; i < runs; ++i) {
        timeOnce(timings, body);
    }
    return timings;
}

}  // namespace dos_bench

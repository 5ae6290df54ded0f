// Timing helpers of the DOS benchmarks: the shared temporary folder, a median of repeated runs and
// `--name=value` flags.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/host_files.h"

namespace dos_bench {

using test_support::TempFolder;

/// Wall times of repeated runs of one side of a comparison.
struct Timings {
    std::vector<double> seconds;

    /// The median; not a number when there were no runs.
    double median() const {
        if (seconds.empty()) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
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

/// The text of `--name=value` among the arguments, or "".
inline std::string textFlag(int argc, char** argv, std::string_view name) {
    std::string prefix = "--" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with(prefix)) {
            return std::string(arg.substr(prefix.size()));
        }
    }
    return "";
}

/// The value of `--name=value` among the arguments, or `fallback`.
inline long long flag(int argc, char** argv, std::string_view name, long long fallback) {
    const std::string text = textFlag(argc, argv, name);
    return text.empty() ? fallback : std::atoll(text.c_str());
}

}  // namespace dos_bench

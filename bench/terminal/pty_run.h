// Programs and code run on a pseudo-terminal of 80x25 whose output the benchmark reads.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace terminal_bench {

/// What a run on the pseudo-terminal gave: every byte written to the terminal and the time
/// from the start to the end of the process.
struct PtyRun {
    std::string output;
    std::chrono::nanoseconds elapsed{};
    int status = -1;
};

/// Runs `argv` with TERM set as given on a fresh 80x25 pseudo-terminal until it ends.
PtyRun runOnPty(const std::vector<std::string>& argv, const std::string& term);

/// Runs `argv` in `directory` on a fresh 80x25 pseudo-terminal until its output has been quiet
/// for `quietMs` after it began, then ends it with SIGTERM. `elapsed` is the time from the
/// start to the last byte before the quiet: a program that waits for input after drawing its
/// first screen is measured to that first full frame.
PtyRun runUntilQuiet(const std::vector<std::string>& argv, const std::string& term,
                     const std::string& directory, int quietMs);

/// Runs `body` in a child process on a fresh 80x25 pseudo-terminal. The child calls `mark()`
/// between the steps it wants measured; the result holds the bytes the terminal received
/// in each step (before the first mark, between marks, after the last).
std::vector<std::string> runStepsOnPty(
    const std::function<void(const std::function<void()>&)>& body, const std::string& term);

}  // namespace terminal_bench

// Programs and code run on a pseudo-terminal (80x25 unless given) whose output the benchmark
// reads.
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

/// Runs `argv` in `directory` on a fresh pseudo-terminal of `columns` x `rows` and types each
/// of `steps` once the output has been quiet for `quietMs`; then ends the program with SIGTERM.
/// The result holds the bytes the terminal received up to the first step (the first frame) and
/// after each step until the next.
std::vector<std::string> typeStepsOnPty(const std::vector<std::string>& argv,
                                        const std::string& term, const std::string& directory,
                                        const std::vector<std::string>& steps, int quietMs,
                                        int columns, int rows);

/// What a run of typed keys gave: the time from typing the last step to `done`, the
/// program's peak memory then (KiB), and its exit status.
struct KeysRun {
    std::chrono::nanoseconds timed{-1};
    long peakKib = 0;
    int status = -1;
};

/// Runs `argv` in `directory` on a fresh 80x25 pseudo-terminal, reading its output all along.
/// Each of `steps` is typed once the output has been quiet for `quietMs`; the last is timed
/// from typing it until `done()` holds (asked every millisecond), within `limit`. Then `quit`
/// is typed and the end of the program awaited.
KeysRun runKeysOnPty(const std::vector<std::string>& argv, const std::string& term,
                     const std::string& directory, const std::vector<std::string>& steps,
                     const std::function<bool()>& done, const std::string& quit, int quietMs,
                     std::chrono::seconds limit);

/// What a run of timed keys gave: for each key typed in time, the time from typing it to the
/// last byte of the drawing it caused, and those bytes; and the program's exit status.
struct TimedKeys {
    std::vector<std::chrono::nanoseconds> times;
    std::vector<std::string> drawn;
    int status = -1;
};

/// Runs `argv` in `directory` on a fresh 80x25 pseudo-terminal. Once its output holds
/// `firstFrame` and has been quiet for `quietMs`, each of `setup` is typed when the output
/// has been quiet again; then each of `timed`, each timed from typing it until the output
/// it causes has been quiet for `quietMs` (to its last byte). A key that draws nothing
/// within `limit` ends the run there (fewer times than keys, the program ended with
/// SIGTERM); else `quit` is typed and the end of the program awaited.
TimedKeys timeKeysOnPty(const std::vector<std::string>& argv, const std::string& term,
                        const std::string& directory, const std::string& firstFrame,
                        const std::vector<std::string>& setup,
                        const std::vector<std::string>& timed, const std::string& quit, int quietMs,
                        std::chrono::seconds limit);

/// What a key that stops work in progress gave: the time from typing it to the last byte of
/// the drawing it caused (negative when it was not timed), the bytes of that drawing, the
/// bytes each later step drew, and the program's exit status; when the run did not get as far
/// as the timing, what did not come.
struct StopRun {
    std::chrono::nanoseconds timed{-1};
    std::string missing;
    std::string drawn;
    std::vector<std::string> after;
    int status = -1;
};

/// Runs `argv` in `directory` on a fresh 80x25 pseudo-terminal. Once its output holds
/// `firstFrame` and has been quiet for `quietMs`, each of `setup` is typed when the output has
/// been quiet again, the last of them starting the work. Once the output since that last key
/// holds `working`, `stop` is typed and timed until the output since it holds `stopped` and
/// has then been quiet for `quietMs` (to its last byte). Each of `after` is then typed when the
/// output has been quiet, its drawing kept, and at the end `quit`. What does not come within
/// `limit` ends the run there, the program ended with SIGTERM.
StopRun stopOnPty(const std::vector<std::string>& argv, const std::string& term,
                  const std::string& directory, const std::string& firstFrame,
                  const std::vector<std::string>& setup, const std::string& working,
                  const std::string& stop, const std::string& stopped,
                  const std::vector<std::string>& after, const std::string& quit, int quietMs,
                  std::chrono::seconds limit);

/// The keys of a user who copies the file list's first file (BIG.DAT in the copy benchmarks)
/// into the first folder of the Copy/Move window: Tab, Home and Enter open the window on it,
/// Down and Enter open the folder, Alt+C copies. One step each.
inline const std::vector<std::string> kCopyFirstFileIntoFirstFolder = {"\t",
                                                                       "\x1bOH",
                                                                       "\r",
                                                                       "\x1bOB",
                                                                       "\r",
                                                                       "\x1b"
                                                                       "c"};

}  // namespace terminal_bench

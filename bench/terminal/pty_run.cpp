#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace terminal_bench {

namespace {

// How long the terminal must stay quiet after a step's mark before its bytes count as all
// read: the pseudo-terminal passes writes on asynchronously.
constexpr int kQuietMs = 100;

pid_t forkOnPty(int& master, const std::string& term, int columns = 80, int rows = 25) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (pid == 0) {
        ::setenv("TERM", term.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }
    return pid;
}

// Reads what is there; false at the end of the terminal's output.
bool readSome(int master, std::string& into, int timeoutMs) {
    pollfd fd{master, POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    if (ready <= 0) {
        return ready == 0 || errno == EINTR;
    }
    char buffer[8192];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) {
        return n < 0 && errno == EINTR;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Reads until nothing has come for `quietMs`; false at the end of the terminal's output.
bool readUntilQuiet(int master, std::string& into, int quietMs) {
    for (;;) {
        const std::size_t before = into.size();
        if (!readSome(master, into, quietMs)) {
            return false;
        }
        if (into.size() == before) {
            return true;
        }
    }
}

// Reads until the output has been quiet for `quietMs` after a first byte, which is awaited
// for up to `firstMs` (-1: without end). The time of the last byte read is kept in `lastByte`
// (left as it is when none came); false at the end of the terminal's output.
bool readUntilSettled(int master, std::string& into, int firstMs, int quietMs,
                      std::chrono::steady_clock::time_point& lastByte) {
    const auto start = std::chrono::steady_clock::now();
    bool any = false;
    for (;;) {
        int wait = quietMs;
        if (!any && firstMs >= 0) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (waited.count() >= firstMs) {
                return true;  // nothing came
            }
            wait = firstMs - static_cast<int>(waited.count());
        } else if (!any) {
            wait = -1;
        }
        const std::size_t before = into.size();
        const bool open = readSome(master, into, wait);
        if (into.size() > before) {
            lastByte = std::chrono::steady_clock::now();
            any = true;
            continue;
        }
        if (!open || any) {
            return open;  // the end of the output, or quiet after it began
        }
    }
}

// In the child: runs `argv` in `directory`; never returns.
[[noreturn]] void execIn(const std::vector<std::string>& argv, const std::string& directory) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    if (::chdir(directory.c_str()) != 0) {
        ::_exit(126);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
}

// The program `argv` started in `directory` on a new pseudo-terminal of type `term`; its
// process, `master` the terminal's side to read and type on.
pid_t startOnPty(const std::vector<std::string>& argv, const std::string& term,
                 const std::string& directory, int& master) {
    const pid_t pid = forkOnPty(master, term);
    if (pid == 0) {
        execIn(argv, directory);
    }
    return pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PtyRun runOnPty(const std::vector<std::string>& argv, const std::string& term) {
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    const pid_t pid = startOnPty(argv, term, ".", master);
    PtyRun run;
    // The terminal's output is read while the program runs, so that it never waits on a full
    // buffer; the end of the output (EIO) comes when the program has ended.
    while (readSome(master, run.output, -1)) {
    }
    run.status = reap(pid);
    run.elapsed = std::chrono::steady_clock::now() - start;
    ::close(master);
    return run;
}

PtyRun runUntilQuiet(const std::vector<std::string>& argv, const std::string& term,
                     const std::string& directory, int quietMs) {
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    const pid_t pid = startOnPty(argv, term, directory, master);
    PtyRun run;
    auto lastByte = start;
    readUntilSettled(master, run.output, -1, quietMs, lastByte);
    ::kill(pid, SIGTERM);
    while (readSome(master, run.output, 1000)) {
        if (run.output.size() > (1u << 24)) {
            break;
        }
    }
    run.status = reap(pid);
    run.elapsed = lastByte - start;
    ::close(master);
    return run;
}

std::vector<std::string> runStepsOnPty(
    const std::function<void(const std::function<void()>&)>& body, const std::string& term) {
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int master = -1;
    const pid_t pid = forkOnPty(master, term);
    if (pid == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        const auto mark = [&] {
            char c = 'm';
            if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) {
                ::_exit(2);
            }
        };
        body(mark);
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    std::vector<std::string> steps(1);
    bool open = true;
    while (open) {
        pollfd fds[2] = {{master, POLLIN, 0}, {toParent[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            open = readSome(master, steps.back(), 0);
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char c = 0;
            if (::read(toParent[0], &c, 1) != 1) {
                continue;
            }
            // The step is done: collect its last bytes, then let the child go on.
            readUntilQuiet(master, steps.back(), kQuietMs);
            steps.emplace_back();
            if (::write(toChild[1], &c, 1) != 1) {
                break;
            }
        }
    }
    reap(pid);
    ::close(master);
    ::close(toParent[0]);
    ::close(toChild[1]);
    return steps;
}

namespace {

bool typeKeys(int master, const std::string& keys) {
    return ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

// Reads the program's output to its end (and lets it go), then waits for the program and
// closes the terminal; the exit status.
int awaitEnd(int master, pid_t pid) {
    std::string rest;
    while (readSome(master, rest, 1000)) {
        if (rest.size() > (1u << 24)) {
            rest.clear();
        }
    }
    const int status = reap(pid);
    ::close(master);
    return status;
}

// The end of a run: `quit` typed when the run got as far as it should (`ready`), else the
// program ended with SIGTERM; then its end awaited. Its exit status.
int quitOrTerminate(int master, pid_t pid, bool ready, const std::string& quit) {
    if (ready) {
        typeKeys(master, quit);
    } else {
        ::kill(pid, SIGTERM);
    }
    return awaitEnd(master, pid);
}

long peakKibOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

}  // namespace

std::vector<std::string> typeStepsOnPty(const std::vector<std::string>& argv,
                                        const std::string& term, const std::string& directory,
                                        const std::vector<std::string>& steps, int quietMs,
                                        int columns, int rows) {
    int master = -1;
    const pid_t pid = forkOnPty(master, term, columns, rows);
    if (pid == 0) {
        execIn(argv, directory);
    }
    std::vector<std::string> received(1);
    bool open = readUntilQuiet(master, received.back(), quietMs);
    for (std::size_t i = 0; open && i < steps.size(); ++i) {
        received.emplace_back();
        open = typeKeys(master, steps[i]) && readUntilQuiet(master, received.back(), quietMs);
    }
    ::kill(pid, SIGTERM);
    std::string rest;
    while (readSome(master, rest, 1000) && rest.size() < (1u << 24)) {
    }
    reap(pid);
    ::close(master);
    return received;
}

KeysRun runKeysOnPty(const std::vector<std::string>& argv, const std::string& term,
                     const std::string& directory, const std::vector<std::string>& steps,
                     const std::function<bool()>& done, const std::string& quit, int quietMs,
                     std::chrono::seconds limit) {
    int master = -1;
    const pid_t pid = startOnPty(argv, term, directory, master);
    KeysRun run;
    std::string output;
    bool open = true;
    for (std::size_t i = 0; open && i < steps.size(); ++i) {
        // Quiet: the program has drawn what the step before asked for.
        open = readUntilQuiet(master, output, quietMs);
        if (i + 1 < steps.size()) {
            open = typeKeys(master, steps[i]);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        open = typeKeys(master, steps[i]);
        while (open && std::chrono::steady_clock::now() - start < limit) {
            if (done()) {
                run.timed = std::chrono::steady_clock::now() - start;
                run.peakKib = peakKibOf(pid);
                break;
            }
            open = readSome(master, output, 1);
            if (output.size() > (1u << 24)) {
                output.clear();
            }
        }
    }
    if (open) {
        // The program's last drawing, then the quit.
        if (readUntilQuiet(master, output, quietMs)) {
            typeKeys(master, quit);
        }
    }
    run.status = awaitEnd(master, pid);
    return run;
}

TimedKeys timeKeysOnPty(const std::vector<std::string>& argv, const std::string& term,
                        const std::string& directory, const std::string& firstFrame,
                        const std::vector<std::string>& setup,
                        const std::vector<std::string>& timed, const std::string& quit, int quietMs,
                        std::chrono::seconds limit) {
    int master = -1;
    const pid_t pid = startOnPty(argv, term, directory, master);
    const int limitMs = static_cast<int>(std::chrono::milliseconds(limit).count());
    TimedKeys run;
    std::string output;
    auto lastByte = std::chrono::steady_clock::now();
    bool open = true;
    // The first frame: bytes may come before the program has read its folder, so the output
    // is read until it holds `firstFrame` and has then been quiet.
    const auto started = std::chrono::steady_clock::now();
    while (open && output.find(firstFrame) == std::string::npos &&
           std::chrono::steady_clock::now() - started < limit) {
        open = readUntilSettled(master, output, limitMs, quietMs, lastByte);
    }
    bool ready = open && output.find(firstFrame) != std::string::npos;
    for (std::size_t i = 0; ready && i < setup.size(); ++i) {
        output.clear();
        ready = typeKeys(master, setup[i]) &&
                readUntilSettled(master, output, limitMs, quietMs, lastByte);
    }
    for (std::size_t i = 0; ready && i < timed.size(); ++i) {
        std::string drawn;
        const auto typed = std::chrono::steady_clock::now();
        lastByte = typed;
        ready = typeKeys(master, timed[i]) &&
                readUntilSettled(master, drawn, limitMs, quietMs, lastByte) && !drawn.empty();
        if (ready) {
            run.times.push_back(lastByte - typed);
            run.drawn.push_back(std::move(drawn));
        }
    }
    run.status = quitOrTerminate(master, pid, ready, quit);
    return run;
}

namespace {

// Reads until the output since `from` holds `text`, within `limit`; false when it does not
// come (or the output ends). Output of work in progress that never stops is kept from growing
// without end: what lies before the last `text`-sized stretch is dropped as it is read.
bool readUntilHolds(int master, std::string& into, const std::string& text,
                    std::chrono::steady_clock::time_point start, std::chrono::seconds limit,
                    std::chrono::steady_clock::time_point& lastByte) {
    std::size_t searched = 0;
    while (into.find(text, searched) == std::string::npos) {
        if (std::chrono::steady_clock::now() - start >= limit) {
            return false;
        }
        searched = into.size() >= text.size() ? into.size() - text.size() + 1 : 0;
        const std::size_t before = into.size();
        if (!readSome(master, into, 1)) {
            return false;
        }
        if (into.size() > before) {
            lastByte = std::chrono::steady_clock::now();
        }
        if (searched > (1u << 20)) {
            into.erase(0, searched);
            searched = 0;
        }
    }
    return true;
}

}  // namespace

StopRun stopOnPty(const std::vector<std::string>& argv, const std::string& term,
                  const std::string& directory, const std::string& firstFrame,
                  const std::vector<std::string>& setup, const std::string& working,
                  const std::string& stop, const std::string& stopped,
                  const std::vector<std::string>& after, const std::string& quit, int quietMs,
                  std::chrono::seconds limit) {
    int master = -1;
    const pid_t pid = startOnPty(argv, term, directory, master);
    const int limitMs = static_cast<int>(std::chrono::milliseconds(limit).count());
    StopRun run;
    std::string output;
    auto lastByte = std::chrono::steady_clock::now();
    bool ready = readUntilHolds(master, output, firstFrame, lastByte, limit, lastByte) &&
                 readUntilSettled(master, output, limitMs, quietMs, lastByte);
    if (!ready) {
        run.missing = "the first frame (" + firstFrame + ")";
    }
    for (std::size_t i = 0; ready && i < setup.size(); ++i) {
        if (i > 0) {
            ready = readUntilSettled(master, output, limitMs, quietMs, lastByte);
        }
        output.clear();
        ready = ready && typeKeys(master, setup[i]);
        if (!ready) {
            run.missing = "the drawing of step " + std::to_string(i + 1);
        }
    }
    if (ready && !readUntilHolds(master, output, working, std::chrono::steady_clock::now(), limit,
                                 lastByte)) {
        ready = false;
        run.missing = "the work in progress (" + working + ")";
    }
    if (ready) {
        const auto typed = std::chrono::steady_clock::now();
        lastByte = typed;
        ready = typeKeys(master, stop) &&
                readUntilHolds(master, run.drawn, stopped, typed, limit, lastByte) &&
                readUntilSettled(master, run.drawn, quietMs, quietMs, lastByte);
        if (ready) {
            run.timed = lastByte - typed;
        } else {
            run.missing = "the drawing after the stop (" + stopped + ")";
        }
    }
    // A later key that draws nothing is let go after two seconds.
    for (std::size_t i = 0; ready && i < after.size(); ++i) {
        std::string drawn;
        ready = typeKeys(master, after[i]) &&
                readUntilSettled(master, drawn, std::min(limitMs, 2000), quietMs, lastByte);
        run.after.push_back(std::move(drawn));
    }
    run.status = quitOrTerminate(master, pid, ready, quit);
    return run;
}

}  // namespace terminal_bench

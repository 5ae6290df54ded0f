/*
 * Runs a program inside a private tmux server and drives it from a test by starting the tmux
 * client once for each request. Requests made by the session's methods go through
 * TmuxSession::tmux, which adds the socket and hands the words to run, and run spawns the client
 * and collects its output. The constructor starts server and session in a single command; after
 * that the methods type input, capture the pane or query it with format. Nothing is pushed back to
 * the test, so the wait methods poll. The server is shared state outside this process, and
 * started_ records whether it still has to be killed.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace terminal_test {

namespace {

// How often a wait looks at the screen again.
constexpr std::chrono::milliseconds kPollInterval{20};

// A status of -1 stands for a process that did not exit by itself, for example one ended by a
// signal, so it never equals a real exit code of 0 to 255.
struct Result {
    int status = -1;
    std::string output;
};

// Closes a descriptor when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            // The -1 makes a second reset do nothing. run closes the write end early and the
            // destructor calls reset again; by then the number may belong to another open file.
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Runs a program with the given environment and returns its exit status and its output
// (standard output and error together).
Result run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    int fds[2];
    // Close-on-exec keeps the two original pipe ends out of the spawned program. The copies made
    // by dup2 as descriptors 1 and 2 do not carry the flag and stay open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // The pointers refer to the caller's strings, which must stay unchanged until the spawn
        // call returns. The const_cast only satisfies the signature of posix_spawnp.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it is open, read never reports
    // the end of the output and the loop below would wait forever.
    writeEnd.reset();
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + argv[0]);
    }
    Result result;
    char buffer[4096];
    ssize_t n = 0;
    // The output is drained before waitpid. Waiting first could hang, because a program that fills
    // the pipe blocks until somebody reads.
    while ((n = ::read(readEnd.get(), buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    // A signal arriving in the test process can interrupt the wait; it is repeated so that the
    // child is reaped and status is filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The test's environment for tmux, without a surrounding tmux session's variables and with a
// UTF-8 locale so that the pane keeps the program's characters.
std::vector<std::string> tmuxEnvironment() {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind with position 0 matches only at the start of the entry, so a variable such as
        // MY_TMUX=1 is kept. An inherited LC_ALL is dropped so that the one added below is the
        // only one.
        if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("TMUX_PANE=", 0) == 0 ||
            entry.rfind("LC_ALL=", 0) == 0) {
            continue;
        }
        environment.push_back(entry);
    }
    environment.push_back("LC_ALL=C.UTF-8");
    return environment;
}

std::string chomp(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool tmuxAvailable() {
    try {
        // When tmux is not installed the spawn fails and run throws, which counts as not available
        // just like a non-zero status.
        return run({"tmux", "-V"}, tmuxEnvironment()).status == 0;
    } catch (const std::exception&) {
        return false;
    }
}

TmuxSession::SocketFolder::SocketFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tandril-tmux-").string();
    pattern += "XXXXXX";
    // mkdtemp replaces the six X characters in place, giving for example tandril-tmux-a1B2c3, and
    // creates the folder for this user only. It therefore needs the string's own writable buffer,
    // and the name is stored only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder for the tmux socket");
    }
    path_ = pattern;
}

TmuxSession::SocketFolder::~SocketFolder() {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, TmuxOptions options)
    : socket_(folder_.path() + "/socket"), options_(std::move(options)) {
    if (argv.empty()) {
        throw std::invalid_argument("no program to run");
    }
    // The options go in before the session exists: the pane must stay after the program ends
    // (so its exit status can be read), and no status line may take a row of the screen.
    std::vector<std::string> args = {"start-server",
                                     ";",
                                     "set-option",
                                     "-g",
                                     "remain-on-exit",
                                     "on",
                                     ";",
                                     "set-option",
                                     "-g",
                                     "status",
                                     "off",
                                     ";",
                                     "set-option",
                                     "-g",
                                     "default-terminal",
                                     options_.term,
                                     ";",
                                     "new-session",
                                     "-d",
                                     "-s",
                                     "test",
                                     "-x",
                                     std::to_string(options_.width),
                                     "-y",
                                     std::to_string(options_.height)};
    if (!options_.directory.empty()) {
        args.insert(args.end(), {"-c", options_.directory});
    }
    bool localeGiven = false;
    for (const auto& [name, value] : options_.environment) {
        args.insert(args.end(), {"-e", name + "=" + value});
        localeGiven = localeGiven || name == "LC_ALL";
    }
    if (!localeGiven) {
        args.insert(args.end(), {"-e", "LC_ALL=C.UTF-8"});
    }
    args.insert(args.end(), {"-e", "TERM=" + options_.term});
    // A command of one word tmux hands to the user's shell (without SHELL set, the login
    // shell: nologin for a user such as nobody). Through env it is executed directly, and the
    // program itself is the pane's process.
    if (argv.size() == 1) {
        args.emplace_back("env");
    }
    // The program and its arguments come last, since new-session takes the words after its own
    // options as the command to run.
    args.insert(args.end(), argv.begin(), argv.end());
    // From here on the server may run: it is killed whether or not the session starts.
    started_ = true;
    // A constructor that throws does not get its destructor run, so the server has to be stopped
    // here before the error goes on to the caller.
    try {
        tmux(args);
    } catch (...) {
        stopServer();
        throw;
    }
}

// The server is killed in the body, before the members are destroyed, so its socket is still
// reachable; folder_ goes last and removes the folder.
TmuxSession::~TmuxSession() { stopServer(); }

void TmuxSession::stopServer() noexcept {
    if (!started_) {
        return;
    }
    // Cleared before the call, so that a later stopServer does nothing even if this one fails.
    started_ = false;
    try {
        // The result is not checked: a server that has already ended makes the command fail, which
        // is no error here.
        tmux({"kill-server"}, false);
    } catch (const std::exception&) {
        // the server is gone already
    }
}

// Runs one tmux command line against this session's server and returns what it printed. The -S
// option selects the private socket, and -f /dev/null keeps the user's configuration from changing
// how the tests behave.
std::string TmuxSession::tmux(std::vector<std::string> args, bool check) {
    args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    const Result result = run(args, tmuxEnvironment());
    if (check && result.status != 0) {
        // Five words were put in front, at indices 0 to 4, so args[5] is the command's first word,
        // such as send-keys. Callers must pass at least one word.
        throw std::runtime_error("tmux " + args[5] + " failed: " + result.output);
    }
    return result.output;
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "test"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::sendText(const std::string& text) {
    tmux({"send-keys", "-t", "test", "-l", text});
}

void TmuxSession::sendBytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "test", "-H"};
    for (const char c : bytes) {
        char hex[3];
        // The cast matters where char is signed: byte 0xE2 would otherwise be widened to ffffffe2
        // and cut to ff by the three-character buffer. With it the result is e2.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        args.emplace_back(hex);
    }
    tmux(args);
}

namespace {

std::vector<std::string> lines(const std::string& capture) {
    std::vector<std::string> rows;
    std::istringstream stream(capture);
    std::string line;
    // Empty rows inside the capture are kept, while the final newline adds none: "a\n\nb\n" gives
    // three rows.
    while (std::getline(stream, line)) {
        rows.push_back(line);
    }
    return rows;
}

}  // namespace

std::vector<std::string> TmuxSession::screen() {
    return lines(tmux({"capture-pane", "-p", "-N", "-t", "test"}));
}

std::vector<std::string> TmuxSession::screenWithHistory() {
    // A start line of - means the beginning of the history. Without -N, unlike in screen, trailing
    // blanks are not preserved.
    return lines(tmux({"capture-pane", "-p", "-S", "-", "-t", "test"}));
}

StyledScreen TmuxSession::styledScreen() {
    const std::string capture = tmux({"capture-pane", "-p", "-e", "-N", "-t", "test"});
    // The size is asked of tmux because resize changes the window without updating options_.
    const int width = std::stoi(format("#{pane_width}"));
    const int height = std::stoi(format("#{pane_height}"));
    return parseStyledCapture(capture, width, height);
}

std::string TmuxSession::screenText() {
    std::string text;
    for (const std::string& row : screen()) {
        text += row + "\n";
    }
    return text;
}

bool TmuxSession::waitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                                Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The screen is checked before the clock, so even a timeout of zero looks once. The time
        // tmux takes to answer comes on top, so a call can last somewhat longer than the timeout.
        if (done(screen())) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool TmuxSession::waitForText(const std::string& text, Duration timeout) {
    return waitForScreen(
        [&text](const std::vector<std::string>& rows) {
            // Each row is searched separately, so text that wraps onto the next row is not found.
            for (const std::string& row : rows) {
                if (row.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

std::optional<PaneExit> TmuxSession::exitStatus() {
    std::istringstream fields(format("#{pane_dead} #{pane_dead_status} #{pane_dead_signal}"));
    int dead = 0;
    // Anything but 1 counts as still running; an empty answer leaves dead at 0.
    fields >> dead;
    if (dead != 1) {
        return std::nullopt;
    }
    PaneExit exit;
    std::string status;
    std::string signal;
    fields >> status >> signal;
    exit.status = status.empty() ? 0 : std::stoi(status);
    exit.signal = signal.empty() ? 0 : std::stoi(signal);
    return exit;
}

std::optional<PaneExit> TmuxSession::waitForExit(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (auto exit = exitStatus()) {
            return exit;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void TmuxSession::resize(int width, int height) {
    tmux(
        {"resize-window", "-t", "test", "-x", std::to_string(width), "-y", std::to_string(height)});
}

pid_t TmuxSession::programPid() { return static_cast<pid_t>(std::stol(format("#{pane_pid}"))); }

std::optional<pid_t> TmuxSession::childPid() {
    const std::string pid = std::to_string(programPid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    long child = 0;
    // The kernel lists the child pids separated by spaces, so "4312 4320" yields 4312. A missing
    // or empty file makes the extraction fail and gives nothing.
    if (children >> child) {
        return static_cast<pid_t>(child);
    }
    return std::nullopt;
}

void TmuxSession::signal(int signalNumber, bool toChild) {
    const std::optional<pid_t> pid = toChild ? childPid() : std::optional<pid_t>(programPid());
    // Having no child to signal is reported in the same way as a failed kill.
    if (!pid || ::kill(*pid, signalNumber) != 0) {
        throw std::runtime_error("cannot signal the program");
    }
}

std::string TmuxSession::format(const std::string& text) {
    // The newline that tmux prints after the value is removed, so callers can compare the answer
    // directly, for example with "1".
    return chomp(tmux({"display-message", "-p", "-t", "test", text}));
}

}  // namespace terminal_test

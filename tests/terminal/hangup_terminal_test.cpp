// The terminal goes away without a SIGHUP for the program: a session leader that stays (as a
// terminal emulator's or a remote login's own process does) runs the program as its child
// on a pseudo-terminal, and the terminal's master is closed. The end of the input is a
// hangup: the program ends as a SIGHUP ends it, without an abort or a core dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "program_session.h"
#include "support/host_files.h"

namespace program_terminal {
namespace {

// Runs in the forked session leader: makes the pseudo-terminal its controlling terminal,
// starts the program on it as its child and hands the child's wait status to `report`.
// Only calls that are safe after a fork; it never returns.
[[noreturn]] void leadTheSession(int slave, int report, const char* folder, const char* errors) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    // The leader outlives the hangup, which the kernel signals to it alone.
    ::signal(SIGHUP, SIG_IGN);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGHUP, SIG_DFL);
        const int errorFd = ::open(errors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (::chdir(folder) != 0 || errorFd < 0) {
            ::_exit(126);
        }
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(errorFd, STDERR_FILENO);
        ::setenv("TERM", "xterm-256color", 1);
        ::execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0) {
    }
    const bool sent = ::write(report, &status, sizeof status) == sizeof status;
    ::_exit(sent ? 0 : 1);
}

TEST(TerminalHangup, TheEndOfTheInputEndsTheProgramAsASighupDoes) {
    TestFolder folder;
    const std::string errors = (folder.path() / "errors.txt").string();
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const std::string folderPath = folder.path().string();
    const pid_t leader = ::fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        ::close(master);
        ::close(report[0]);
        leadTheSession(slave, report[1], folderPath.c_str(), errors.c_str());
    }
    ::close(slave);
    ::close(report[1]);

    // The program has drawn its main window: it is waiting for keys.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown.find("Orvane") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) == 0) {
            continue;
        }
        char bytes[4096];
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0) {
            break;
        }
        shown.append(bytes, static_cast<std::size_t>(n));
    }
    EXPECT_NE(shown.find("Orvane"), std::string::npos) << "the main window was not drawn";
    ::close(master);  // the terminal goes away

    int status = 0;
    const bool reported = ::read(report[0], &status, sizeof status) == sizeof status;
    ::close(report[0]);
    int leaderStatus = 0;
    ::waitpid(leader, &leaderStatus, 0);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGHUP) << strsignal(WTERMSIG(status));
        EXPECT_FALSE(WCOREDUMP(status));
    }
    EXPECT_EQ(test_support::readFile(errors), "") << "nothing on standard error";
}

}  // namespace
}  // namespace program_terminal

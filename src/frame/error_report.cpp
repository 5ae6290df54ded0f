// The default error report: one line naming the error and where it arose, then, at a
// terminal, a prompt that waits for one key.
#include "frame/error_report.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "dos/path.h"
#include "errors/messages.h"

namespace frame {
namespace {

std::string_view stemOf(const char* fileName) {
    std::string_view path(fileName);
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
    }
    if (auto dot = path.find('.'); dot != std::string_view::npos) {
        path = path.substr(0, dot);
    }
    return path;
}

// FNV-1a of the unit name: the same file always gives the same segment.
std::uint16_t segmentOf(std::string_view unit) {
    std::uint32_t hash = 2166136261u;
    for (char c : unit) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// The signals that end the program (SIGTERM, SIGHUP, SIGINT), held back while the prompt has
// the terminal in its own settings and delivered once they are restored, so that a signal
// during the wait still leaves the terminal as it was. Those the program's parent ignores
// stay ignored.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigemptyset(&held_);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
                sigaddset(&held_, signal);
            }
        }
        sigprocmask(SIG_BLOCK, &held_, &previous_);
        fd_ = signalfd(-1, &held_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~EndingSignalsHeld() {
        if (fd_ >= 0) {
            close(fd_);
        }
        // A signal that came meanwhile is still pending: it takes effect here.
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

    /// Readable once one of the signals is pending; -1 when it cannot be watched.
    int fd() const { return fd_; }

  private:
    sigset_t held_{};
    sigset_t previous_{};
    int fd_ = -1;
};

void waitForOneKey(int fd) {
    const EndingSignalsHeld signals;
    termios saved{};
    const bool isTty = tcgetattr(fd, &saved) == 0;
    if (isTty) {
        termios raw = saved;
        // Every key counts, Ctrl+C and Ctrl+\ too: the keyboard raises no signal here.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        // A short pause, then drop the keys typed before the prompt appeared.
        timespec pause{0, 100'000'000};
        nanosleep(&pause, nullptr);
        tcflush(fd, TCIFLUSH);
    }
    while (true) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
        if (poll(watched, signals.fd() >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            break;  // an ending signal: delivered once the terminal is restored
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char key = 0;
            while (read(fd, &key, 1) < 0 && errno == EINTR) {
            }
            break;
        }
    }
    if (isTty) {
        tcflush(fd, TCIFLUSH);
        tcsetattr(fd, TCSANOW, &saved);
    }
}

}  // namespace

std::string unitName(const char* fileName) {
    std::string unit;
    for (char c : stemOf(fileName)) {
        if (std::isalnum(static_cast<unsigned char>(c)) && unit.size() < 8) {
            unit.push_back(dos::upperAscii(c));
        }
    }
    unit.resize(8, ' ');
    return unit;
}

std::string codeLocation(const std::source_location& where) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", segmentOf(unitName(where.file_name())),
                  static_cast<unsigned>(where.line() & 0xFFFFu));
    return text;
}

std::string reportLine(int number, const std::source_location& where) {
    std::string line(errors::message(number));
    line += " in module ";
    line += unitName(where.file_name());
    line += " at address ";
    line += codeLocation(where);
    return line;
}

void writeReport(int number, const std::source_location& where, std::FILE* out, bool interactive,
                 int inputFd) {
    std::fprintf(out, "\n%s\n", reportLine(number, where).c_str());
    if (interactive) {
        std::fputs("\nPress any key to return to system", out);
        std::fflush(out);
        waitForOneKey(inputFd);
        std::fputs("\n", out);
    }
    std::fflush(out);
}

bool consoleIsInteractive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace frame

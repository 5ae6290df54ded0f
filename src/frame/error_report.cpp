// The default error report: one line naming the error and where it arose, then, at a
// terminal, a prompt that waits for one key.
#include "frame/error_report.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "frame/error_messages.h"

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

void waitForOneKey(int fd) {
    termios saved{};
    const bool isTty = tcgetattr(fd, &saved) == 0;
    if (isTty) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        // A short pause, then drop the keys typed before the prompt appeared.
        timespec pause{0, 100'000'000};
        nanosleep(&pause, nullptr);
        tcflush(fd, TCIFLUSH);
    }
    char key = 0;
    while (read(fd, &key, 1) < 0 && errno == EINTR) {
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
            unit.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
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
    std::string line(errorMessage(number));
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

#include "forms/terminal/signal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace forms::terminal {

namespace {

constexpr std::array<int, 9> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                         SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// A signal handler cannot be handed an object, so what it needs lives here, in the one place
// of the process that holds it: filled in while a SignalRestore exists, emptied by its
// destructor, so no handler ever reaches a backend that is gone.
struct HandlerState {
    std::atomic<bool> installed{false};
    std::atomic<bool> armed{false};
    int fd = -1;
    termios saved{};
    std::array<char, 512> leave{};
    std::atomic<std::size_t> leaveLength{0};
    std::array<struct sigaction, kSignals.size()> previous{};
};

HandlerState handlerState;

void restoreAndEnd(int signal) {
    // Only async-signal-safe calls: write, tcsetattr, sigprocmask, raise.
    if (handlerState.armed.exchange(false)) {
        const std::size_t length = handlerState.leaveLength.load();
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n =
                ::write(handlerState.fd, handlerState.leave.data() + done, length - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::tcsetattr(handlerState.fd, TCSANOW, &handlerState.saved);
    }
    // SA_RESETHAND has put the default action back; raising again ends the process with it
    // (a core dump for the fatal signals, a plain death for the others).
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

}  // namespace

SignalRestore::SignalRestore(int fd, const termios& saved) {
    if (handlerState.installed.exchange(true)) {
        throw std::logic_error("only one terminal backend may exist at a time");
    }
    handlerState.fd = fd;
    handlerState.saved = saved;
    handlerState.leaveLength = 0;
    handlerState.armed = true;
    struct sigaction action {};
    action.sa_handler = restoreAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &handlerState.previous[i]);
    }
}

SignalRestore::~SignalRestore() {
    handlerState.armed = false;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &handlerState.previous[i], nullptr);
    }
    handlerState.leaveLength = 0;
    handlerState.fd = -1;
    handlerState.installed = false;
}

void SignalRestore::setLeaveSequence(std::string_view bytes) {
    const std::size_t length = std::min(bytes.size(), handlerState.leave.size());
    handlerState.leaveLength = 0;
    std::memcpy(handlerState.leave.data(), bytes.data(), length);
    handlerState.leaveLength = length;
}

}  // namespace forms::terminal

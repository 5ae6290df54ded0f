// Gives the terminal back when a signal ends the program: SIGTERM, SIGHUP, SIGINT, SIGQUIT and
// the fatal signals restore the saved terminal settings, leave the alternate screen and switch
// the mouse off, then end the process with the signal's own default action.
#pragma once

#include <termios.h>

#include <string_view>

namespace forms::terminal {

class SignalRestore {
  public:
    /// Installs the handlers; `fd` is the terminal, `saved` its settings before the program
    /// changed them. Only one may exist in a process at a time (std::logic_error otherwise).
    SignalRestore(int fd, const termios& saved);
    /// Puts the previous handlers back.
    ~SignalRestore();
    SignalRestore(const SignalRestore&) = delete;
    SignalRestore& operator=(const SignalRestore&) = delete;

    /// The bytes that leave the terminal's full-screen state (mouse off, cursor on, alternate
    /// screen left); written by a handler before it restores the settings. At most 511 bytes.
    void setLeaveSequence(std::string_view bytes);
};

}  // namespace forms::terminal

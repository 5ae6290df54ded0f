// Ctrl-Break checking (33h): while it is off, the interrupt signals (SIGINT, SIGTERM,
// SIGHUP) are held back, so that a copy in progress stops between two of its pieces and
// discards its unnamed file (Dos::stopRequested sees them waiting); switching it on lets the
// held ones through to whatever handler the program installed.
#pragma once

namespace dos {

class BreakChecking {
  public:
    /// Checking on, the signal mask as the process has it.
    BreakChecking() = default;
    /// Gives the interrupt signals back their blocked state from before checking went off.
    ~BreakChecking();
    BreakChecking(const BreakChecking&) = delete;
    BreakChecking& operator=(const BreakChecking&) = delete;

    bool on() const { return on_; }
    void set(bool on);

  private:
    bool on_ = true;
    unsigned blockedBefore_ = 0;  ///< which of the signals were blocked when checking went off
};

}  // namespace dos

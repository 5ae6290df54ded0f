// Tells a double-click from two single clicks: the terminal reports only presses and releases.
#pragma once

#include <chrono>
#include <optional>

#include "forms/event.h"

namespace forms::terminal {

class DoubleClickDetector {
  public:
    using Clock = std::chrono::steady_clock;

    /// How close in time the two presses of a double-click must be.
    static constexpr std::chrono::milliseconds kInterval{400};

    /// Looks at a mouse event reported at `when`; returns the double-click to deliver after it
    /// when it is the second press of the left button on the same cell within the interval.
    /// A third press starts a new pair, so that three quick clicks are not two double-clicks.
    std::optional<MouseEvent> observe(const MouseEvent& event, Clock::time_point when);

  private:
    std::optional<MouseEvent> lastPress_;
    Clock::time_point lastPressTime_{};
};

}  // namespace forms::terminal

/*
 * Remembers the last left press and compares the next one with it by cell and time, so events must
 * be passed in the order they happened.
 */
#include "forms/terminal/double_click.h"

namespace forms::terminal {

std::optional<MouseEvent> DoubleClickDetector::observe(const MouseEvent& event,
                                                       Clock::time_point when) {
    // A release falls between the two presses, so it leaves the remembered press alone.
    if (event.action == MouseEvent::Action::Release) {
        return std::nullopt;
    }
    if (event.action != MouseEvent::Action::Press || event.button != 1) {
        lastPress_.reset();  // a wheel turn or another button between the presses breaks the pair
        return std::nullopt;
    }
    if (lastPress_ && lastPress_->x == event.x && lastPress_->y == event.y &&
        when - lastPressTime_ <= kInterval) {
        lastPress_.reset();
        MouseEvent doubleClick = event;
        doubleClick.action = MouseEvent::Action::DoubleClick;
        return doubleClick;
    }
    // A press too late or on another cell becomes the first of a new pair.
    lastPress_ = event;
    lastPressTime_ = when;
    return std::nullopt;
}

}  // namespace forms::terminal

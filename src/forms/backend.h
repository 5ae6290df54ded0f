// What the toolkit needs of a display: present the cell screen, deliver the next event.
// The ncursesw terminal and the headless test screen are its two implementations.
#pragma once

#include <string_view>

#include "forms/cell_screen.h"
#include "forms/event.h"

namespace forms {

class Backend {
  public:
    virtual ~Backend() = default;
    /// The display's size in cells (a terminal may be smaller than the screen needs).
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Shows the cell screen; only the cells that changed since the last call need be sent.
    virtual void present(const CellScreen& screen) = 0;
    /// Shows `text` alone on the top row of an otherwise blank display (broken at blanks onto
    /// the rows below where the display is narrower), in place of the screen (while the display
    /// is too small for it).
    virtual void presentNotice(std::string_view text) = 0;
    /// Waits for and returns the next event.
    virtual Event nextEvent() = 0;
    /// Without waiting: whether the user has pressed Esc (to stop the work in progress, while
    /// no event is dispatched). The Esc is taken; every other input stays for nextEvent.
    virtual bool escapePressed() { return false; }
    /// Hands the display back (leaves the alternate screen); idempotent. Called before the
    /// default error report writes to the console.
    virtual void shutdown() = 0;
};

}  // namespace forms

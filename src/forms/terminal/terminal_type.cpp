/*
 * Reads string capabilities from the terminfo description in use and refuses a terminal that lacks
 * cursor positioning or clearing, using a description of its own that is freed again before the
 * verdict is given.
 */
#include "forms/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace forms::terminal {

std::string terminfoString(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr answers null for an absent capability and -1 for a name that is no string
    // capability; both become empty.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return {};
    }
    return value;
}

std::string terminfoOutput(const char* name) {
    const std::string value = terminfoString(name);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 2, "$<") == 0) {
            const std::size_t end = value.find('>', i);
            if (end != std::string::npos) {
                // Continues after the `>`; a `$<` that is never closed is copied as it stands.
                i = end;
                continue;
            }
        }
        out.push_back(value[i]);
    }
    return out;
}

void checkTerminalType(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        throw std::runtime_error("the terminal's type is unknown");
    }
    const bool canDraw = !terminfoString("cup").empty() && !terminfoString("clear").empty();
    // Freed only after both capabilities were looked up, because the lookups read the current
    // description.
    del_curterm(cur_term);
    if (!canDraw) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("the terminal (TERM=") + (term ? term : "") +
                                 ") cannot position the cursor or clear the screen");
    }
}

}  // namespace forms::terminal

#include "forms/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace forms::terminal {

std::string terminfoString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return {};
    }
    return value;
}

void checkTerminalType(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        throw std::runtime_error("the terminal's type is unknown");
    }
    const bool canDraw = !terminfoString("cup").empty() && !terminfoString("clear").empty();
    del_curterm(cur_term);
    if (!canDraw) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("the terminal (TERM=") + (term ? term : "") +
                                 ") cannot position the cursor or clear the screen");
    }
}

}  // namespace forms::terminal

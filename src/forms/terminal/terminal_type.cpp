#include "forms/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace forms::terminal {

namespace {

bool has(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}  // namespace

void checkTerminalType(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        throw std::runtime_error("the terminal's type is unknown");
    }
    const bool canDraw = has("cup") && has("clear");
    del_curterm(cur_term);
    if (!canDraw) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("the terminal (TERM=") + (term ? term : "") +
                                 ") cannot position the cursor or clear the screen");
    }
}

}  // namespace forms::terminal

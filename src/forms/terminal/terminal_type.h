// The check that a terminal can show the program's screen at all, made on its description
// before anything is sent to it, and the strings that description gives.
#pragma once

#include <string>

namespace forms::terminal {

/// The string capability `name` (terminfo's short name: "cup", "kcuu1") of the terminal
/// description now in use, empty where it names none.
std::string terminfoString(const char* name);

/// The same as bytes to send as they are: the description's padding (`$<5>`, a delay a
/// hardware terminal once needed) left out.
std::string terminfoOutput(const char* name);

/// Reads the description of the terminal on `fd` (by TERM). Throws std::runtime_error with a
/// one-line reason when the type is unknown or the terminal cannot position the cursor or
/// clear the screen (a dumb terminal, a printing one).
void checkTerminalType(int fd);

}  // namespace forms::terminal

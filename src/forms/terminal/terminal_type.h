// The check that a terminal can show the program's screen at all, made on its description
// before anything is sent to it.
#pragma once

namespace forms::terminal {

/// Reads the description of the terminal on `fd` (by TERM). Throws std::runtime_error with a
/// one-line reason when the type is unknown or the terminal cannot position the cursor or
/// clear the screen (a dumb terminal, a printing one).
void checkTerminalType(int fd);

}  // namespace forms::terminal

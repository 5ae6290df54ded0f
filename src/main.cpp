// Entry point of Tandril: the DOS drives of the host, the terminal, the four windows.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "dos/dos.h"
#include "forms/terminal/terminal_backend.h"
#include "frame/error_report.h"
#include "frame/program.h"
#include "program_windows.h"

int main() {
    dos::Dos dos;
    auto terminal = std::make_unique<forms::terminal::TerminalBackend>();
    frame::Program program(dos, std::move(terminal),
                           {stdout, frame::consoleIsInteractive(), STDIN_FILENO});
    tandril::DefineWindows(program);
    return program.run(tandril::StartWindow());
}

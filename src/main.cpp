// Entry point of Tandril: the DOS drives of the host, the terminal, the four windows.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "dos/dos.h"
#include "forms/terminal/terminal_backend.h"
#include "frame/error_report.h"
#include "frame/program.h"
#include "program_windows.h"

int main() {
    dos::Dos dos;
    std::unique_ptr<forms::terminal::TerminalBackend> terminal;
    try {
        terminal = std::make_unique<forms::terminal::TerminalBackend>();
    } catch (const std::exception& error) {
        // No terminal to run in (or one of an unknown type): nothing has been drawn yet.
        std::fprintf(stderr, "tandril: %s\n", error.what());
        return 1;
    }
    frame::Program program(dos, std::move(terminal),
                           {stdout, frame::consoleIsInteractive(), STDIN_FILENO});
    tandril::DefineWindows(program);
    return program.run(tandril::StartWindow());
}

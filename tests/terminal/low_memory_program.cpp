// The program as it starts for the user, with the DOS layer's free string memory set to 100
// bytes: too little for any copy buffer, so that a Copy or Move meets error 5 "Illegal
// function call", which nothing in the program expects and the default error report ends it
// with. The terminal tests of that report run it.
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
    constexpr std::int32_t kTooLittleForABuffer = 100;
    dos::Dos dos;
    dos.setFreeStringMemory(kTooLittleForABuffer);
    std::unique_ptr<forms::terminal::TerminalBackend> terminal;
    try {
        terminal = std::make_unique<forms::terminal::TerminalBackend>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "low_memory_program: %s\n", error.what());
        return 1;
    }
    frame::Program program(dos, std::move(terminal),
                           {stdout, frame::consoleIsInteractive(), STDIN_FILENO});
    tandril::DefineWindows(program);
    return program.run(tandril::StartWindow());
}

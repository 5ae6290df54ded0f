// Entry point of Tandril: the DOS drives of the host, the terminal, the four windows.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "dos/dos.h"
#include "forms/terminal/terminal_backend.h"
#include "frame/error_report.h"
#include "frame/program.h"
#include "program_windows.h"

namespace {

constexpr const char* kHelp =
    "Usage: tandril [--help | --version]\n"
    "A text-mode file utility: the host's folders as DOS drives (C: is /), with file\n"
    "information, Delete, and Copy and Move into another directory.\n"
    "It runs in a terminal of at least 80x23 and reads no other argument.\n"
    "Keys: Tab moves the focus, Alt+letter presses a button, F10 opens the menu,\n"
    "Ctrl+Z suspends, Alt+X leaves. See tandril(1).\n";

// Exit code of a command line the program does not take.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        // The two questions a program answers without starting; nothing touches the terminal.
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("tandril %s\n", TANDRIL_VERSION);
            return 0;
        }
        std::fprintf(stderr, "tandril: unknown argument '%s' (try tandril --help)\n", argv[1]);
        return kUsageError;
    }
    dos::Dos dos;
#ifdef TANDRIL_FREE_STRING_MEMORY
    // The build for the terminal tests of the error report: free string memory too low for
    // a copy buffer, so that a Copy ends the program through the report.
    dos.setFreeStringMemory(TANDRIL_FREE_STRING_MEMORY);
#endif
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

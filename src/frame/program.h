// One run of the program: the toolkit with its windows, the DOS services and the file-services
// library's state, handed to every window module; start-up, the event loop and both ways the
// run ends (EndProgram and the default report of unhandled errors).
#pragma once

#include <cstdio>
#include <memory>
#include <source_location>
#include <string_view>

#include "dos/dos.h"
#include "filesvc/file_services.h"
#include "forms/backend.h"
#include "forms/toolkit.h"

namespace frame {

/// Where the default error report goes.
struct ReportConsole {
    std::FILE* out = stdout;
    /// Whether to prompt and wait for a key (neither standard input nor output redirected).
    bool interactive = false;
    int inputFd = 0;
};

class Program {
  public:
    Program(dos::Dos& dos, std::unique_ptr<forms::Backend> backend, ReportConsole console);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    forms::Toolkit& toolkit() { return toolkit_; }
    dos::Dos& dos() { return dos_; }
    filesvc::FileServices& files() { return files_; }

    /// Registers a window definition with the toolkit.
    void define(forms::WindowDef def) { toolkit_.define(std::move(def)); }

    /// Start-up: loads and shows the window `startWindow`, then dispatches events while any
    /// window is loaded. Returns the exit code: 0 after EndProgram or when the last window is
    /// unloaded, 255 after the default report of an unhandled error.
    int run(std::string_view startWindow);

  private:
    int report(int number, const std::source_location& where);

    dos::Dos& dos_;
    forms::Toolkit toolkit_;
    filesvc::FileServices files_;
    ReportConsole console_;
};

/// Ends the program with exit code 0: no window receives any further event. Does not return.
[[noreturn]] void EndProgram();

/// Centres a loaded window on the screen, unless it is minimized or maximized, and again
/// whenever the screen's size changes. A window as high as the screen or higher is put on its
/// top row; one as wide as the screen or wider keeps its place.
void CenterForm(forms::Window& window);

}  // namespace frame

// Start-up, the event loop, EndProgram and the default error report.
#include "frame/program.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "errors/numbers.h"
#include "errors/runtime_error.h"
#include "frame/error_report.h"
#include "frame/main_lists.h"
#include "frame/refusal.h"

namespace frame {
namespace {

// Unwinds from EndProgram, through every nested loop, to the top of the run.
struct ProgramEnd {};

// What the display shows while it is smaller than the screen the program needs: the size it
// needs, the size it has, and the keys that end the program meanwhile.
std::string tooSmallNotice(int width, int height) {
    return "Tandril needs a terminal of at least " + std::to_string(forms::Toolkit::kMinWidth) +
           "x" + std::to_string(forms::Toolkit::kMinHeight) + "; this one is " +
           std::to_string(width) + "x" + std::to_string(height) +
           ". Esc, Ctrl+C or Alt+X to leave.";
}

}  // namespace

Program::Program(dos::Dos& dos, std::unique_ptr<forms::Backend> backend, ReportConsole console)
    : dos_(dos), toolkit_(std::move(backend), dos), files_(dos), console_(console) {
    toolkit_.setTooSmallNotice(tooSmallNotice, [] { EndProgram(); });
}

int Program::run(std::string_view startWindow) {
    try {
        // The lists start in DOS's current directory: one that the file system refuses (a
        // folder the user may enter but not list, or one gone meanwhile) gives way to its
        // nearest ancestor that opens, and a box over the first window says why.
        const int refused = keepCurrentDirectory(dos_);
        toolkit_.start(startWindow);
        if (refused != 0) {
            showRefusal(toolkit_, refused);
        }
        toolkit_.run();
        EndProgram();  // the last window was unloaded
    } catch (const ProgramEnd&) {
        toolkit_.backend().shutdown();
        return 0;
    } catch (const errors::RuntimeError& error) {
        return report(error.number(), error.where());
    } catch (const std::bad_alloc&) {
        return report(errors::rt::kOutOfMemory, std::source_location::current());
    }
}

int Program::report(int number, const std::source_location& where) {
    // The message box that was open is gone with the unwinding; the terminal is handed back
    // before the report is written to the console.
    toolkit_.backend().shutdown();
    writeReport(number, where, console_.out, console_.interactive, console_.inputFd);
    return 255;
}

void EndProgram() { throw ProgramEnd{}; }

namespace {

void centre(forms::Window& window) {
    if (window.windowState() != 0) {
        return;
    }
    const auto& toolkit = window.toolkit();
    // Computed in 16-bit integers, the division truncating toward zero.
    const auto top = static_cast<std::int16_t>(
        static_cast<std::int16_t>(toolkit.screenHeight() - window.height()) / 2);
    const auto left = static_cast<std::int16_t>(
        static_cast<std::int16_t>(toolkit.screenWidth() - window.width()) / 2);
    // A window taller than the screen starts on its top row, so that its caption, its menu
    // and its first controls are seen.
    if (left > 0) {
        window.move(left, std::max<std::int16_t>(top, 0));
    }
}

}  // namespace

void CenterForm(forms::Window& window) {
    centre(window);
    // The same rule places it again whenever the screen's size changes.
    window.setPlacement(centre);
}

}  // namespace frame

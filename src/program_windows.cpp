// The program's windows.
#include "program_windows.h"

#include "copymove/copy_move_window.h"
#include "frame/window_names.h"
#include "info/about.h"
#include "info/howto.h"
#include "mainwin/main_window.h"

namespace tandril {

// Names the window shown at start and registers the definition tables of four windows, each built
// with the same program so its event routines are bound to that run.
std::string_view StartWindow() { return frame::kMainWindow; }

void DefineWindows(frame::Program& program) {
    program.define(mainwin::MainDefinition(program));
    program.define(copymove::CopyMoveDefinition(program));
    program.define(info::HowtoDefinition(program));
    program.define(info::AboutDefinition(program));
}

}  // namespace tandril

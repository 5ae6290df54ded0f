// The program's four windows, registered with a run of the program.
#pragma once

#include <string_view>

#include "frame/program.h"

namespace tandril {

/// The window that start-up loads and shows.
std::string_view StartWindow();

/// Registers the main, Copy/Move, Help and About windows with `program`.
void DefineWindows(frame::Program& program);

}  // namespace tandril

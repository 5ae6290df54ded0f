// The Copy/Move window (form CopyMove): the main window opens it on the file the user
// double-clicked; the user picks a destination directory and presses Copy, Move or Exit.
#pragma once

#include <string_view>

#include "forms/window_def.h"
#include "frame/program.h"

namespace copymove {

/// The window's name, by which the main window writes the file name into its "LABEL1" and
/// shows it.
inline constexpr std::string_view kCopyMoveWindow = "CopyMove";

/// The window's definition table with its event routines bound to `program`.
forms::WindowDef CopyMoveDefinition(frame::Program& program);

}  // namespace copymove

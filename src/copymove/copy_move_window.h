// The Copy/Move window (form CopyMove): the main window opens it on the file the user
// double-clicked; the user picks a destination directory and presses Copy, Move or Exit.
#pragma once

#include "copymove/copy_progress.h"
#include "forms/window_def.h"
#include "frame/program.h"

namespace copymove {

/// The window's definition table with its event routines bound to `program`. `clock` is the
/// one the progress of a copy reads (empty: the steady clock; tests hand in their own).
forms::WindowDef CopyMoveDefinition(frame::Program& program, ProgressClock clock = {});

}  // namespace copymove

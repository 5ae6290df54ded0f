// The Help window (form Howto): fixed instructions in a list box, closed by its Exit button.
#pragma once

#include <array>
#include <string_view>

#include "forms/window_def.h"
#include "frame/program.h"

namespace info {

/// The instruction lines, in the order the list shows them.
extern const std::array<std::string_view, 33> kHelpLines;

/// The window's definition table with its event routines bound to `program`.
forms::WindowDef HowtoDefinition(frame::Program& program);

}  // namespace info

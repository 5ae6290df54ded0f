// The About window: the maker's name, contact lines and a verse beside a cross.
#pragma once

#include <string>
#include <string_view>

#include "forms/window_def.h"
#include "frame/program.h"

namespace info {

/// The contact block: one text that the 26-column label wraps into ten lines (an empty
/// first line, the maker, street, city, an empty line, five online accounts).
std::string ContactBlock();

/// The window's definition table with its event routines bound to `program`.
forms::WindowDef AboutDefinition(frame::Program& program);

}  // namespace info

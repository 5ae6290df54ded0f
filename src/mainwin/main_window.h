// The main window: the file browser with its type filter, usage log, commands and menu.
#pragma once

#include <array>
#include <string_view>

#include "forms/window_def.h"
#include "frame/program.h"

namespace mainwin {

/// The type filter's entry words and the extension word each one selects, in list order.
extern const std::array<std::string_view, 31> kEntryWords;
extern const std::array<std::string_view, 31> kExtensionWords;

/// The pattern that type-filter row `listIndex` selects: "*.*" for row 0, "*." and the
/// row's extension word for rows 1 to 30, "*." for any other value.
std::string PatternForRow(int listIndex);

/// The window's definition table with its event routines bound to `program`.
forms::WindowDef MainDefinition(frame::Program& program);

}  // namespace mainwin

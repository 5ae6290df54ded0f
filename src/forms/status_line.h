// The status line: one row of text on the screen's bottom row, shown over everything else
// while the program works outside the event loop (the progress of a long copy).
#pragma once

#include <string>

#include "forms/cell_screen.h"
#include "forms/screen_settings.h"

namespace forms {

/// What the status line shows. The row is drawn in the menu colours (settings 9/10), the
/// marked cells in the menu highlight colours (11/12), as a menu's chosen entry is.
struct StatusLine {
    std::string text;    ///< code page 437 bytes, one per cell; cut at the screen's width
    int markStart = 0;   ///< first marked cell (a bar's filled part)
    int markLength = 0;  ///< how many cells are marked
};

/// Draws `line` over the screen's bottom row, the rest of the row blank.
void drawStatusLine(CellScreen& screen, const ScreenSettings& settings, const StatusLine& line);

}  // namespace forms

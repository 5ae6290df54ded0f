// Drawing the status line.
#include "forms/status_line.h"

namespace forms {

// Paints the bottom screen row cell by cell in the menu colours, padding short text with blanks
// and cutting off text beyond the width.
void drawStatusLine(CellScreen& screen, const ScreenSettings& settings, const StatusLine& line) {
    const int y = screen.height() - 1;
    const std::uint8_t plain =
        makeAttr(settings.get(setting::kMenuBack), settings.get(setting::kMenuText));
    const std::uint8_t marked = makeAttr(settings.get(setting::kMenuHighlightBack),
                                         settings.get(setting::kMenuHighlightText));
    for (int x = 0; x < screen.width(); ++x) {
        const auto i = static_cast<std::size_t>(x);
        const std::uint8_t ch =
            i < line.text.size() ? static_cast<std::uint8_t>(line.text[i]) : ' ';
        // A start of 5 and length of 3 mark columns 5 to 7, even past the end of the text; length
        // 0 marks none.
        const bool inMark = x >= line.markStart && x - line.markStart < line.markLength;
        screen.put(x, y, ch, inMark ? marked : plain);
    }
}

}  // namespace forms

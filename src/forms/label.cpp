// The label.
#include "forms/label.h"

#include "forms/text_wrap.h"

namespace forms {

// Shows a caption: each draw clears the whole area and wraps the text afresh, so a new caption or
// width needs no other update.
Label::Label(Window& window, const ControlDef& def) : Control(window, def), caption_(def.caption) {}

void Label::draw(Surface& surface, const DrawContext& context) const {
    const std::uint8_t colour = textAttr(context);
    surface.fill(Rect{0, 0, width(), height()}, ' ', colour);
    const auto lines = wrapText(caption_, width());
    // Lines beyond the label's height are not drawn.
    for (int row = 0; row < height() && row < static_cast<int>(lines.size()); ++row) {
        surface.text(0, row, lines[static_cast<std::size_t>(row)], colour);
    }
}

}  // namespace forms

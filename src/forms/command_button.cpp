// The command button.
#include "forms/command_button.h"

#include "forms/cell_screen.h"

namespace forms {
namespace {

// Marks beside the caption of the focused button (CP437 ► and ◄).
constexpr std::uint8_t kFocusLeft = 0x10;
constexpr std::uint8_t kFocusRight = 0x11;

}  // namespace

CommandButton::CommandButton(Window& window, const ControlDef& def)
    : Control(window, def), caption_(def.caption), accessText_(parseAccessText(def.caption)) {}

// Both forms must change together: `caption` returns the raw text, while drawing and the access
// key use the parsed one.
void CommandButton::setCaption(std::string caption) {
    caption_ = std::move(caption);
    accessText_ = parseAccessText(caption_);
}

// Keys, mouse and `activate` all end here, so this one test keeps a disabled button from raising
// Click.
void CommandButton::press() {
    if (enabled()) {
        raise(EventKind::Click);
    }
}

void CommandButton::draw(Surface& surface, const DrawContext& context) const {
    const auto back = static_cast<std::uint8_t>(backColor());
    const std::uint8_t textColor = enabled() ? context.settings.get(setting::kButtonText)
                                             : context.settings.get(setting::kDisabledText);
    const std::uint8_t captionAttr = makeAttr(back, textColor);
    // A disabled button shows its access letter in the same colour as the rest of the caption.
    const std::uint8_t hotAttr =
        enabled() ? makeAttr(back, context.settings.get(setting::kAccessKey)) : captionAttr;
    surface.fill(Rect{0, 0, width(), height()}, ' ', captionAttr);
    const int length = static_cast<int>(accessText_.text.size());
    // Centres the caption, rounding left: width 11 and length 4 give column 3. A caption wider
    // than the button starts at column 0.
    const int x = std::max(0, (width() - length) / 2);
    const int y = (height() - 1) / 2;
    surface.accessText(x, y, accessText_, captionAttr, hotAttr);
    // The marks need a free cell on both sides. Length 4 fits them at width 6 (columns 0 and 5)
    // but not at width 5, where x is 0.
    if (context.focused && x >= 1 && x + length < width()) {
        surface.put(x - 1, y, kFocusLeft, captionAttr);
        surface.put(x + length, y, kFocusRight, captionAttr);
    }
    if (context.focused) {
        surface.placeCursor(x, y);
    }
}

bool CommandButton::key(const KeyEvent& key) {
    if (key.alt || key.ctrl) {
        return false;
    }
    // Enter and Space count as used even when the button is disabled and `press` does nothing.
    if (key.code == KeyEvent::Key::Enter || (key.code == KeyEvent::Key::Char && key.ch == ' ')) {
        press();
        return true;
    }
    return false;
}

void CommandButton::mouse(const MouseEvent& mouse, int, int) {
    if (mouse.action == MouseEvent::Action::Press && mouse.button == 1) {
        press();
    }
}

}  // namespace forms

// Windows: drawing the frame, caption, control-box mark, menu bar and controls, and the open
// drop-downs over everything.
#include <algorithm>

#include "forms/cell_screen.h"
#include "forms/window.h"

namespace forms {

// Paints back to front, so each later step covers the earlier ones: body, border, caption,
// control-box mark, controls, menu bar. Positions on `whole` count from the frame's top-left cell,
// not the screen's.
void Window::draw(CellScreen& screen, const ScreenSettings& settings, bool active) const {
    if (windowState_ == 1) {
        return;
    }
    const Rect frame = frameArea();
    Surface whole = Surface(screen).sub(frame);
    const std::uint8_t body = makeAttr(static_cast<std::uint8_t>(def_.backColor),
                                       static_cast<std::uint8_t>(def_.foreColor));
    // An inactive window keeps the body's colours on its border; only the active one takes the
    // frame settings.
    std::uint8_t border = body;
    if (active) {
        border = def_.controlBox ? makeAttr(settings.get(setting::kBoxFrameBack),
                                            settings.get(setting::kBoxFrameFore))
                                 : makeAttr(settings.get(setting::kPlainFrameBack),
                                            settings.get(setting::kPlainFrameFore));
    }
    const int w = frame.width;
    const int h = frame.height;
    whole.fill(Rect{0, 0, w, h}, ' ', body);
    whole.fill(Rect{0, 0, w, 1}, ' ', border);
    whole.fill(Rect{0, h - 1, w, 1}, ' ', border);
    whole.fill(Rect{0, 0, 1, h}, ' ', border);
    whole.fill(Rect{w - 1, 0, 1, h}, ' ', border);

    if (!caption_.empty()) {
        std::string title = " " + caption_ + " ";
        // The cut keeps both corner cells free. With w = 20, "Main" becomes 6 cells starting at
        // column 7; a longer title is cut to 18 and starts at column 1. The max keeps a negative
        // width from turning into a huge size.
        if (static_cast<int>(title.size()) > w - 2) {
            title.resize(static_cast<std::size_t>(std::max(0, w - 2)));
        }
        whole.text((w - static_cast<int>(title.size())) / 2, 0, title, border);
    }
    // Drawn after the caption, so a long title loses columns 1 to 3 to the mark.
    if (def_.controlBox) {
        whole.text(kControlBoxX, 0, kControlBoxMark, border);
    }
    const Rect inner = interiorArea();
    // interiorArea() is in screen coordinates; subtracting frame.y gives the row inside the frame.
    Surface interior = whole.sub(Rect{1, inner.y - frame.y, inner.width, inner.height});
    // Later controls cover earlier ones; mouse() searches in reverse to match.
    for (const auto& control : controls_) {
        if (!control->visible()) {
            continue;
        }
        Surface view = interior.sub(control->area());
        control->draw(view, DrawContext{settings, active && control.get() == focused_});
    }
    // The bar after the controls: a highlighted bar entry has the focus over the control's.
    if (hasMenuBar()) {
        Surface bar = whole.sub(Rect{1, 1, w - 2, 1});
        menuBar_.drawBar(bar, settings);
    }
}

void Window::drawPopups(CellScreen& screen, const ScreenSettings& settings) const {
    Surface whole(screen);
    if (focused_ != nullptr && focused_->popupArea()) {
        focused_->drawPopup(whole, DrawContext{settings, true});
    }
    if (hasMenuBar()) {
        // The same origin mouse() passes to popupArea(), so presses hit the entries where they are
        // drawn.
        const Rect frame = frameArea();
        menuBar_.drawPopup(whole, frame.x + 1, frame.y + 1, settings);
    }
}

}  // namespace forms

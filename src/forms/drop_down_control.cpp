// The drop-down list of a combo box or a drive list.
#include "forms/drop_down_control.h"

#include "forms/toolkit.h"
#include "forms/window.h"

namespace forms {

std::optional<Rect> DropDownControl::popupArea() const {
    if (!dropped_) {
        return std::nullopt;
    }
    return dropDownArea(screenX(), screenY(), width(), entryCount(),
                        window().toolkit().screenHeight());
}

void DropDownControl::drawPopup(Surface& screen, const DrawContext& context) const {
    const auto area = popupArea();
    if (!area) {
        return;
    }
    Surface popup = screen.sub(*area);
    const std::uint8_t current = currentEntryAttr(context);
    if (entryCount() == 0) {
        // An empty list is one row in its current entry's colours, so that the open list that
        // has the keys is seen apart from the window under it.
        popup.fill(Rect{0, 0, area->width, area->height}, ' ', current);
        popup.markFocus(Rect{0, 0, area->width, area->height});
        return;
    }
    view_.draw(popup, entryTexts(), textAttr(context), current, true);
}

void DropDownControl::popupMouse(const MouseEvent& mouse, int x, int y) {
    const auto area = popupArea();
    if (!area) {
        return;
    }
    if (const auto entry = view_.dropDownMouse(mouse, x - area->x, y - area->y, area->width)) {
        dropped_ = false;
        chosen(*entry);
    }
}

void DropDownControl::open() {
    dropped_ = true;
    const auto area = popupArea();
    view_.setRows(area ? area->height : 1);
    view_.select(openingEntry());
}

std::optional<bool> DropDownControl::dropDownKey(const KeyEvent& key) {
    using K = KeyEvent::Key;
    if (!dropped_) {
        if ((key.alt && key.code == K::Down) || (key.code == K::F4 && !key.ctrl && !key.alt)) {
            open();
            return true;
        }
        return std::nullopt;
    }
    switch (view_.dropDownKey(key, entryTexts())) {
        case DropDownKey::Chosen:
            dropped_ = false;
            chosen(view_.current());
            return true;
        case DropDownKey::Passed:
            dropped_ = false;
            return false;
        case DropDownKey::Closed:
            dropped_ = false;
            return true;
        case DropDownKey::Used:
            break;
    }
    return true;
}

}  // namespace forms

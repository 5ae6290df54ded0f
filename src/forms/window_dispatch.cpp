// Windows: key and mouse dispatch, through an open menu or drop-down, the window's own keys
// and areas, and the controls.
#include "dos/path.h"
#include "forms/window.h"

namespace forms {

bool Window::accessKey(char key) {
    for (const auto& control : controls_) {
        if (control->accessKey() != 0 && control->accessKey() == key && control->visible() &&
            control->enabled()) {
            if (control->canFocus()) {
                setFocus(*control);
            }
            control->activate();
            return true;
        }
    }
    return hasMenuBar() && menuBar_.openByKey(key);
}

void Window::key(const KeyEvent& key) {
    using K = KeyEvent::Key;
    if (menuBar_.active()) {
        menuBar_.key(key);
        return;
    }
    if (focused_ != nullptr && focused_->popupArea()) {
        if (focused_->key(key)) {
            return;
        }
    }
    const bool plain = !key.alt && !key.ctrl;
    const auto letter = dos::upperAscii(static_cast<char>(key.ch));
    // Esc, then a letter within its second, reaches the window as Alt+letter: the terminal's
    // input decoder makes it so.
    if (key.code == K::Esc && plain) {
        if (escapeButton_ != nullptr) {
            setFocus(*escapeButton_);
            escapeButton_->activate();
        }
        return;
    }
    if (key.code == K::Char && key.alt && !key.ctrl) {
        accessKey(letter);
        return;
    }
    if (key.code == K::F10 && plain) {
        menuBar_.activate();
        return;
    }
    if (key.code == K::F4 && key.ctrl) {
        if (def_.controlBox) {
            unload();
        }
        return;
    }
    if ((key.code == K::Tab || key.code == K::BackTab) && plain) {
        focusNext(key.code == K::BackTab || key.shift);
        return;
    }
    if (plainAccessKeys_ && key.code == K::Char && plain && accessKey(letter)) {
        return;
    }
    if (focused_ != nullptr && focused_->enabled()) {
        focused_->key(key);
    }
}

void Window::mouse(const MouseEvent& mouse) {
    using A = MouseEvent::Action;
    const bool press = mouse.action == A::Press || mouse.action == A::DoubleClick;
    const Rect frame = frameArea();
    if (menuBar_.active()) {
        if (!press) {
            return;
        }
        if (mouse.y == frame.y + 1 && frame.contains(mouse.x, mouse.y)) {
            menuBar_.barPress(mouse.x - (frame.x + 1));
            return;
        }
        const auto popup = menuBar_.popupArea(frame.x + 1, frame.y + 1);
        if (popup && popup->contains(mouse.x, mouse.y)) {
            menuBar_.popupPress(mouse.x, mouse.y, frame.x + 1, frame.y + 1);
            return;
        }
        // A press outside the menu leaves it and acts where it is, as it would have with the
        // menu closed.
        menuBar_.close();
    }
    if (focused_ != nullptr) {
        if (const auto popup = focused_->popupArea()) {
            if (popup->contains(mouse.x, mouse.y)) {
                focused_->popupMouse(mouse, mouse.x, mouse.y);
                return;
            }
            if (press) {
                // A press outside the open list closes it; anywhere but on the control that
                // opened it (whose press would open it again) it also acts where it is.
                focused_->closePopup();
                const Rect inner = interiorArea();
                if (focused_->area().contains(mouse.x - inner.x, mouse.y - inner.y)) {
                    return;
                }
            }
        }
    }
    if (!frame.contains(mouse.x, mouse.y)) {
        return;
    }
    if (mouse.y == frame.y) {
        const int x = mouse.x - frame.x;
        if (press && def_.controlBox && x >= kControlBoxX &&
            x < kControlBoxX + static_cast<int>(kControlBoxMark.size())) {
            unload();
        }
        return;
    }
    if (hasMenuBar() && mouse.y == frame.y + 1) {
        if (press && mouse.x > frame.x && mouse.x < frame.x + frame.width - 1) {
            menuBar_.barPress(mouse.x - (frame.x + 1));
        }
        return;
    }
    const Rect inner = interiorArea();
    if (!inner.contains(mouse.x, mouse.y)) {
        return;
    }
    const int x = mouse.x - inner.x;
    const int y = mouse.y - inner.y;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control& control = **it;
        if (!control.visible() || !control.area().contains(x, y)) {
            continue;
        }
        if (!control.enabled()) {
            return;
        }
        if (press && control.canFocus()) {
            setFocus(control);
        }
        control.mouse(mouse, x - control.left(), y - control.top());
        return;
    }
}

}  // namespace forms

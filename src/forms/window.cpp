// Windows: creation from the table, drawing, key and mouse dispatch.
#include "forms/window.h"

#include <algorithm>
#include <cctype>

#include "forms/cell_screen.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/error_numbers.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/toolkit.h"

namespace forms {
namespace {

// The control-box mark at the left of the top border; a click on it closes the window.
constexpr std::string_view kControlBoxMark = "[\xFE]";  // [■]
constexpr int kControlBoxX = 1;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::unique_ptr<Control> makeControl(Window& window, const ControlDef& def) {
    switch (def.kind) {
        case ControlKind::CommandButton:
            return std::make_unique<CommandButton>(window, def);
        case ControlKind::Label:
            return std::make_unique<Label>(window, def);
        case ControlKind::DriveList:
            return std::make_unique<DriveList>(window, def);
        case ControlKind::DirList:
            return std::make_unique<DirList>(window, def);
        case ControlKind::FileList:
            return std::make_unique<FileList>(window, def);
        case ControlKind::ComboBox:
            return std::make_unique<ComboBox>(window, def);
        case ControlKind::ListBox:
            return std::make_unique<ListBox>(window, def);
    }
    return std::make_unique<Label>(window, def);
}

}  // namespace

Window::Window(Toolkit& toolkit, WindowDef def)
    : toolkit_(&toolkit),
      def_(std::move(def)),
      caption_(def_.caption),
      left_(def_.left),
      top_(def_.top),
      width_(def_.width),
      height_(def_.height),
      windowState_(def_.windowState),
      menuBar_(def_.menus, [this](const MenuDef& entry) { menuChosen(entry); }) {
    for (const ControlDef& control : def_.controls) {
        controls_.push_back(makeControl(*this, control));
    }
    focusNext(false);
}

Window::~Window() = default;

void Window::setWindowState(int state, std::source_location where) {
    if (state < 0 || state > 2) {
        throw RuntimeError(rt::kInvalidPropertyValue, where);
    }
    windowState_ = state;
}

void Window::move(int left, int top, std::source_location where) {
    if (windowState_ != 0) {
        throw RuntimeError(rt::kFormMinimizedOrMaximized, where);
    }
    if (left < 0 || left > 255 || top < 0 || top > 255) {
        throw RuntimeError(rt::kInvalidPropertyValue, where);
    }
    left_ = left;
    top_ = top;
}

void Window::show(int modal, std::source_location where) {
    if (modal != 0 && modal != 1) {
        throw RuntimeError(rt::kIllegalFunctionCall, where);
    }
    if (!loaded_) {
        throw RuntimeError(rt::kObjectUnloaded, where);
    }
    if (modal == 1) {
        if (shown_) {
            throw RuntimeError(rt::kFormAlreadyDisplayed, where);
        }
        markShown(true, true);
        toolkit_->raiseToTop(*this);
        toolkit_->runModal(*this);
        return;
    }
    for (Window* other : toolkit_->windows()) {
        if (other != this && other->shown() && other->modal()) {
            throw RuntimeError(rt::kModalFormDisplayed, where);
        }
    }
    markShown(true, false);
    toolkit_->raiseToTop(*this);
}

void Window::unload(std::source_location) {
    if (loaded_) {
        toolkit_->unload(*this);
    }
}

Control& Window::control(std::string_view name, int index, std::source_location where) const {
    bool found = false;
    bool array = false;
    Control* element = nullptr;
    for (const auto& control : controls_) {
        if (!sameName(control->name(), name)) {
            continue;
        }
        found = true;
        if (control->index() >= 0) {
            array = true;
        }
        if (control->index() == index) {
            element = control.get();
        }
    }
    if (!found) {
        throw RuntimeError(rt::kPropertyOrControlNotFound, where);
    }
    if (array && index < 0) {
        throw RuntimeError(rt::kArrayIndexRequired, where);
    }
    if (!array && index >= 0) {
        throw RuntimeError(rt::kNotAnArray, where);
    }
    if (element == nullptr) {
        throw RuntimeError(rt::kNoSuchArrayElement, where);
    }
    return *element;
}

void Window::setFocus(Control& control) {
    if (focused_ != nullptr && focused_ != &control) {
        focused_->blur();
    }
    focused_ = &control;
}

void Window::focusNext(bool backwards) {
    std::vector<Control*> order;
    for (const auto& control : controls_) {
        if (control->canFocus()) {
            order.push_back(control.get());
        }
    }
    if (order.empty()) {
        return;
    }
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->tabIndex() < b->tabIndex();
    });
    const auto at = std::find(order.begin(), order.end(), focused_);
    const int count = static_cast<int>(order.size());
    int next = 0;
    if (at == order.end()) {
        next = backwards ? count - 1 : 0;
    } else {
        const int here = static_cast<int>(at - order.begin());
        next = ((here + (backwards ? -1 : 1)) % count + count) % count;
    }
    setFocus(*order[static_cast<std::size_t>(next)]);
}

Rect Window::frameArea() const {
    if (windowState_ == 2) {
        return Rect{0, 0, toolkit_->screenWidth(), toolkit_->screenHeight()};
    }
    return Rect{left_, top_, width_, height_};
}

Rect Window::interiorArea() const {
    const Rect frame = frameArea();
    const int bar = hasMenuBar() ? 1 : 0;
    return Rect{frame.x + 1, frame.y + 1 + bar, frame.width - 2, frame.height - 2 - bar};
}

void Window::draw(CellScreen& screen, const ScreenSettings& settings, bool active) const {
    if (windowState_ == 1) {
        return;
    }
    const Rect frame = frameArea();
    Surface whole = Surface(screen).sub(frame);
    const std::uint8_t body = makeAttr(static_cast<std::uint8_t>(def_.backColor),
                                       static_cast<std::uint8_t>(def_.foreColor));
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
        if (static_cast<int>(title.size()) > w - 2) {
            title.resize(static_cast<std::size_t>(std::max(0, w - 2)));
        }
        whole.text((w - static_cast<int>(title.size())) / 2, 0, title, border);
    }
    if (def_.controlBox) {
        whole.text(kControlBoxX, 0, kControlBoxMark, border);
    }
    if (hasMenuBar()) {
        Surface bar = whole.sub(Rect{1, 1, w - 2, 1});
        menuBar_.drawBar(bar, settings);
    }
    const Rect inner = interiorArea();
    Surface interior = whole.sub(Rect{1, inner.y - frame.y, inner.width, inner.height});
    for (const auto& control : controls_) {
        if (!control->visible()) {
            continue;
        }
        Surface view = interior.sub(control->area());
        control->draw(view, DrawContext{settings, active && control.get() == focused_});
    }
}

void Window::drawPopups(CellScreen& screen, const ScreenSettings& settings) const {
    Surface whole(screen);
    if (focused_ != nullptr && focused_->popupArea()) {
        focused_->drawPopup(whole, DrawContext{settings, true});
    }
    if (hasMenuBar()) {
        const Rect frame = frameArea();
        menuBar_.drawPopup(whole, frame.x + 1, frame.y + 1, settings);
    }
}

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
    const auto letter = static_cast<char>(std::toupper(key.ch));
    if (escPending_ && key.code == K::Char && plain) {
        // Esc, then the letter: the same as Alt+letter.
        escPending_ = false;
        accessKey(letter);
        return;
    }
    escPending_ = false;
    if (key.code == K::Esc && plain) {
        escPending_ = true;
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
        } else {
            menuBar_.popupPress(mouse.x, mouse.y, frame.x + 1, frame.y + 1);
        }
        return;
    }
    if (focused_ != nullptr) {
        if (const auto popup = focused_->popupArea()) {
            if (popup->contains(mouse.x, mouse.y)) {
                focused_->popupMouse(mouse, mouse.x, mouse.y);
                return;
            }
            if (press) {
                focused_->closePopup();
                return;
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

void Window::raise(std::string_view name, int index, EventKind event) {
    for (const EventBinding& binding : def_.routines) {
        if (binding.event == event && sameName(binding.control, name) && binding.routine) {
            const Routine routine = binding.routine;
            routine(index);
            return;
        }
    }
}

void Window::menuChosen(const MenuDef& entry) { raise(entry.name, entry.index, EventKind::Click); }

}  // namespace forms

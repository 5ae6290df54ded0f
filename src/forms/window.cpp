// Windows: creation from the table, state, showing and unloading, control lookup, focus,
// the window's areas and raising its routines.
#include "forms/window.h"

#include <algorithm>

#include "dos/path.h"
#include "errors/numbers.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/toolkit.h"

namespace forms {
namespace {

// Creates the control class that belongs to the definition's kind. The switch has no default; a
// value outside the listed kinds falls through to a plain label.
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
    // Starts with the focus on the first control in tab order that can take it; a window without
    // such a control has none.
    focusNext(false);
}

Window::~Window() = default;

void Window::setWindowState(int state, std::source_location where) {
    if (state < 0 || state > 2) {
        throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
    }
    windowState_ = state;
}

// Positions run from 0 to 255 and can be set only in the normal state, 0. Both checks come before
// the assignments, so a refused move leaves the window where it was.
void Window::move(int left, int top, std::source_location where) {
    if (windowState_ != 0) {
        throw errors::RuntimeError(errors::rt::kFormMinimizedOrMaximized, where);
    }
    if (left < 0 || left > 255 || top < 0 || top > 255) {
        throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
    }
    left_ = left;
    top_ = top;
}

void Window::show(int modal, std::source_location where) {
    if (modal != 0 && modal != 1) {
        throw errors::RuntimeError(errors::rt::kIllegalFunctionCall, where);
    }
    if (!loaded_) {
        throw errors::RuntimeError(errors::rt::kObjectUnloaded, where);
    }
    if (modal == 1) {
        if (shown_) {
            throw errors::RuntimeError(errors::rt::kFormAlreadyDisplayed, where);
        }
        // The window must be marked shown before `runModal`, which loops only while it is. This
        // call therefore returns once the window is hidden or unloaded, whereas a modeless show
        // returns at once.
        markShown(true, true);
        toolkit_->raiseToTop(*this);
        toolkit_->runModal(*this);
        return;
    }
    // A modeless window may not come up over a modal one that is still shown. Showing a modeless
    // window again just brings it to the front.
    for (Window* other : toolkit_->windows()) {
        if (other != this && other->shown() && other->modal()) {
            throw errors::RuntimeError(errors::rt::kModalFormDisplayed, where);
        }
    }
    markShown(true, false);
    toolkit_->raiseToTop(*this);
}

void Window::unload() {
    if (loaded_) {
        toolkit_->unload(*this);
    }
}

// Scans all controls before deciding, because one element with an index of 0 or more makes the
// name an array. With elements 0 and 1, index -1 raises the index-required error and index 2 the
// no-such-element error; a plain control is found with -1 and raises the not-an-array error for 0
// or above.
Control& Window::control(std::string_view name, int index, std::source_location where) const {
    bool found = false;
    bool array = false;
    Control* element = nullptr;
    for (const auto& control : controls_) {
        if (!dos::equalIgnoringCase(control->name(), name)) {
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
        throw errors::RuntimeError(errors::rt::kPropertyOrControlNotFound, where);
    }
    if (array && index < 0) {
        throw errors::RuntimeError(errors::rt::kArrayIndexRequired, where);
    }
    if (!array && index >= 0) {
        throw errors::RuntimeError(errors::rt::kNotAnArray, where);
    }
    if (element == nullptr) {
        throw errors::RuntimeError(errors::rt::kNoSuchArrayElement, where);
    }
    return *element;
}

void Window::setFocus(Control& control) {
    // The control losing the focus is told first; setting the focus where it already is causes no
    // blur.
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
    // Stable, so controls with equal tab indexes keep the order of the definition.
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->tabIndex() < b->tabIndex();
    });
    const auto at = std::find(order.begin(), order.end(), focused_);
    const int count = static_cast<int>(order.size());
    int next = 0;
    // The focus is on no control, or on one that can no longer take it: start from the matching
    // end.
    if (at == order.end()) {
        next = backwards ? count - 1 : 0;
    } else {
        const int here = static_cast<int>(at - order.begin());
        // Wraps round at both ends. The added `count` is for going backwards, where % gives a
        // negative result: of 3 controls, from 0 back is -1, then 2; from 2 forward is 3, then 0.
        next = ((here + (backwards ? -1 : 1)) % count + count) % count;
    }
    setFocus(*order[static_cast<std::size_t>(next)]);
}

// Worked out on each call, so a maximized window follows the screen's size while its own position
// and size are kept for the normal state.
Rect Window::frameArea() const {
    if (windowState_ == 2) {
        return Rect{0, 0, toolkit_->screenWidth(), toolkit_->screenHeight()};
    }
    return Rect{left_, top_, width_, height_};
}

Rect Window::interiorArea() const {
    const Rect frame = frameArea();
    const int bar = hasMenuBar() ? 1 : 0;
    // Leaves out the one-cell border and the menu bar's row: an 80 x 24 frame at 0, 0 with a menu
    // bar has an interior of 78 x 21 at column 1, row 2.
    return Rect{frame.x + 1, frame.y + 1 + bar, frame.width - 2, frame.height - 2 - bar};
}

// Runs the first binding that matches and has a routine, and does nothing when there is none. The
// index is not compared but handed over, so the elements of a control array share one routine.
void Window::raise(std::string_view name, int index, EventKind event) {
    for (const EventBinding& binding : def_.routines) {
        if (binding.event == event && dos::equalIgnoringCase(binding.control, name) &&
            binding.routine) {
            // The copy keeps the callable alive while it runs, independent of the binding.
            const Routine routine = binding.routine;
            routine(index);
            return;
        }
    }
}

// Returns the trap's own answer, or false when the control has no trap.
bool Window::trapError(std::string_view name, int number) {
    for (const ErrorTrapBinding& binding : def_.errorTraps) {
        if (dos::equalIgnoringCase(binding.control, name) && binding.trap) {
            const ErrorTrap trap = binding.trap;
            return trap(number);
        }
    }
    return false;
}

// A menu entry is raised like a control, under its own name and index.
void Window::menuChosen(const MenuDef& entry) { raise(entry.name, entry.index, EventKind::Click); }

}  // namespace forms

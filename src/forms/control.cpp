// What every control shares.
#include "forms/control.h"

#include "errors/numbers.h"
#include "errors/runtime_error.h"
#include "forms/cell_screen.h"
#include "forms/window.h"

namespace forms {
namespace {

// Keeps the state and default behaviour that concrete controls build on. Colours are range-checked
// when set, positions become screen cells by way of the window, and events leave through the
// window under the control's name and index. An action passed to userChoice runs at once, and a
// run-time error from it is offered to the window's trap before it goes further. The attribute
// helpers at the end turn the two stored colours, the enabled flag and the focus into the
// attributes used for drawing.
int checkedColor(int color, std::source_location where) {
    if (color < 0 || color > 15) {
        throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
    }
    return color;
}

}  // namespace

// Colours from the definition are masked to four bits, not checked: 17 becomes 1 here, while
// setBackColor(17) raises an error.
Control::Control(Window& window, const ControlDef& def)
    : window_(&window),
      name_(def.name),
      index_(def.index),
      area_{def.left, def.top, def.width, def.height},
      backColor_(def.backColor & 0x0F),
      foreColor_(def.foreColor & 0x0F),
      tabIndex_(def.tabIndex),
      enabled_(def.enabled),
      visible_(def.visible),
      tabStop_(def.tabStop) {}

void Control::setBackColor(int color, std::source_location where) {
    backColor_ = checkedColor(color, where);
}

void Control::setForeColor(int color, std::source_location where) {
    foreColor_ = checkedColor(color, where);
}

bool Control::key(const KeyEvent&) { return false; }

void Control::mouse(const MouseEvent&, int, int) {}

void Control::drawPopup(Surface&, const DrawContext&) const {}

void Control::popupMouse(const MouseEvent&, int, int) {}

int Control::screenX() const { return window_->interiorArea().x + area_.x; }

int Control::screenY() const { return window_->interiorArea().y + area_.y; }

void Control::raise(EventKind event) { window_->raise(name_, index_, event); }

void Control::userChoice(const std::function<void()>& choice) {
    // Stays empty when the choice succeeds. Only a RuntimeError is held here; any other exception
    // passes straight to the caller.
    std::optional<errors::RuntimeError> refused;
    try {
        choice();
    } catch (const errors::RuntimeError& error) {
        refused = error;
    }
    // The trap runs once the choice has unwound, so that it may open a message box.
    if (refused && !window_->trapError(name_, refused->number())) {
        throw *refused;
    }
}

std::uint8_t Control::attr() const {
    return makeAttr(static_cast<std::uint8_t>(backColor_), static_cast<std::uint8_t>(foreColor_));
}

std::uint8_t Control::textAttr(const DrawContext& context) const {
    if (!enabled_) {
        return makeAttr(static_cast<std::uint8_t>(backColor_),
                        context.settings.get(setting::kDisabledText));
    }
    return attr();
}

std::uint8_t Control::inverseAttr() const {
    return makeAttr(static_cast<std::uint8_t>(foreColor_), static_cast<std::uint8_t>(backColor_));
}

std::uint8_t Control::currentEntryAttr(const DrawContext& context) const {
    // Focus alone is not enough: a disabled control keeps the swapped colours.
    if (context.focused && enabled_) {
        return makeAttr(context.settings.get(setting::kMenuHighlightBack),
                        context.settings.get(setting::kMenuHighlightText));
    }
    return inverseAttr();
}

}  // namespace forms

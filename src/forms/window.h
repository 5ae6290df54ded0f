// A loaded window: created from its definition table, with its controls in tab order, its
// menu bar, focus and place in the toolkit's z-order. It draws its frame, caption, control-box
// mark, menu bar and controls. A key goes through four phases: an open menu takes every key;
// an open drop-down of the focused control has the first try; then the window's own keys
// (access keys, Esc then a letter, F10, Ctrl+F4, Tab and Shift+Tab); then the focused
// control. A mouse event goes to an open menu or drop-down first, then to the control-box
// mark, the menu bar, or the topmost control under the pointer.
#pragma once

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "errors/numbers.h"
#include "errors/runtime_error.h"
#include "forms/control.h"
#include "forms/event.h"
#include "forms/geometry.h"
#include "forms/menu_bar.h"
#include "forms/screen_settings.h"
#include "forms/window_def.h"

namespace forms {

class Toolkit;

class Window {
  public:
    /// Made by the toolkit when the window is loaded; creates the controls of `def`.
    Window(Toolkit& toolkit, WindowDef def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& name() const { return def_.name; }
    Toolkit& toolkit() const { return *toolkit_; }
    const WindowDef& definition() const { return def_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int backColor() const { return def_.backColor; }
    int foreColor() const { return def_.foreColor; }
    /// 0 normal, 1 minimized (not drawn), 2 maximized (covers the screen).
    int windowState() const { return windowState_; }
    /// Raises 380 for a state outside 0..2.
    void setWindowState(int state, std::source_location where = std::source_location::current());
    /// Moves the window's top-left cell to column `left`, row `top`; the size stays. Raises
    /// 380 for a value outside 0..255, 384 while minimized or maximized.
    void move(int left, int top, std::source_location where = std::source_location::current());
    /// The rule that places the window again when the screen's size changes (the centring it
    /// was given when it opened); without one it keeps its place, moved back onto a screen
    /// that shrank.
    using Placement = std::function<void(Window&)>;
    void setPlacement(Placement rule) { placement_ = std::move(rule); }
    const Placement& placement() const { return placement_; }
    bool hasControlBox() const { return def_.controlBox; }
    bool hasMenuBar() const { return !menuBar_.empty(); }

    /// Shows the window. `modal` 1: runs a nested event loop that returns when the window is
    /// unloaded (raises 400 when the window is already shown); 0: shows it and returns
    /// (raises 401 while a modal window is shown). Other values raise 5.
    void show(int modal = 0, std::source_location where = std::source_location::current());
    /// Closes the window and discards its contents; a modal loop showing it returns.
    void unload();
    bool loaded() const { return loaded_; }
    bool shown() const { return shown_; }
    bool modal() const { return modal_; }

    /// The control named `name` (ignoring case); `index` for an element of a control array.
    /// Raises 423 when there is none, 344 for an array without index, 343 for an index on a
    /// control that is not an array, 340 for a missing element.
    Control& control(std::string_view name, int index = -1,
                     std::source_location where = std::source_location::current()) const;
    /// The same, of a known kind; raises 425 when the control is of another kind.
    template <class T>
    T& control(std::string_view name, int index = -1,
               std::source_location where = std::source_location::current()) const {
        auto* typed = dynamic_cast<T*>(&control(name, index, where));
        if (typed == nullptr) {
            throw errors::RuntimeError(errors::rt::kInvalidObjectUse, where);
        }
        return *typed;
    }
    /// Every control in definition order.
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    /// The focused control, or null when no control can take the focus.
    Control* focused() const { return focused_; }
    void setFocus(Control& control);
    /// Moves the focus to the next (or previous) control in tab order.
    void focusNext(bool backwards);

    // --- Used by the toolkit and the controls -----------------------------------------
    /// The window's cells on the screen (all of the screen when maximized).
    Rect frameArea() const;
    /// The interior under the menu bar, in screen coordinates.
    Rect interiorArea() const;
    /// Draws frame, caption, control-box mark, menu bar and controls.
    void draw(CellScreen& screen, const ScreenSettings& settings, bool active) const;
    /// Draws an open drop-down (combo list, drive list or menu) over everything.
    void drawPopups(CellScreen& screen, const ScreenSettings& settings) const;
    void key(const KeyEvent& key);
    void mouse(const MouseEvent& mouse);
    /// Raises `event` of the control `name` (or "Form") with `index` in the bound routine.
    void raise(std::string_view name, int index, EventKind event);
    /// Hands run-time error `number` to the error trap of control `name`; returns whether a
    /// trap took it.
    bool trapError(std::string_view name, int number);
    /// Whether a drop-down (combo list, drive list, menu) has the mouse and keys.
    bool popupOpen() const {
        return menuBar_.active() || (focused_ != nullptr && focused_->popupArea().has_value());
    }
    /// A message box takes its buttons' access letters without Alt.
    void setPlainAccessKeys(bool on) { plainAccessKeys_ = on; }
    /// The button that Esc presses (a message box's safe answer); none by default.
    void setEscapeButton(Control* button) { escapeButton_ = button; }
    void markShown(bool shown, bool modal) {
        shown_ = shown;
        modal_ = modal;
    }
    void markUnloaded() {
        loaded_ = false;
        shown_ = false;
    }

  private:
    // The control-box mark at the left of the top border; a click on it closes the window.
    static constexpr std::string_view kControlBoxMark = "[\xFE]";  // [■]
    static constexpr int kControlBoxX = 1;

    bool accessKey(char key);
    void menuChosen(const MenuDef& entry);

    Toolkit* toolkit_;
    WindowDef def_;
    std::string caption_;
    int left_;
    int top_;
    int width_;
    int height_;
    int windowState_;
    std::vector<std::unique_ptr<Control>> controls_;
    MenuBar menuBar_;
    Control* focused_ = nullptr;
    bool loaded_ = true;
    bool shown_ = false;
    bool modal_ = false;
    bool plainAccessKeys_ = false;
    Control* escapeButton_ = nullptr;
    Placement placement_;
};

}  // namespace forms

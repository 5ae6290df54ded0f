// The common part of every control: its place in the window's interior, colours, flags and
// tab order; drawing into its own clipped view; keys, mouse and its drop-down, if any.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "forms/event.h"
#include "forms/geometry.h"
#include "forms/screen_settings.h"
#include "forms/surface.h"
#include "forms/window_def.h"

namespace forms {

class Window;

/// What a control needs to know to draw itself.
struct DrawContext {
    const ScreenSettings& settings;
    bool focused = false;
};

class Control {
  public:
    Control(Window& window, const ControlDef& def);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    /// The element index in a control array, -1 when the control is not an element.
    int index() const { return index_; }
    Window& window() const { return *window_; }

    int top() const { return area_.y; }
    int left() const { return area_.x; }
    int height() const { return area_.height; }
    int width() const { return area_.width; }
    /// The control's cells in the window's interior.
    const Rect& area() const { return area_; }
    int backColor() const { return backColor_; }
    int foreColor() const { return foreColor_; }
    /// Raise 380 for a colour outside 0..15.
    void setBackColor(int color, std::source_location where = std::source_location::current());
    void setForeColor(int color, std::source_location where = std::source_location::current());
    int tabIndex() const { return tabIndex_; }
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    bool tabStop() const { return tabStop_; }
    void setEnabled(bool on) { enabled_ = on; }
    void setVisible(bool on) { visible_ = on; }

    /// Whether Tab can move the focus here.
    virtual bool canFocus() const { return tabStop_ && enabled_ && visible_; }
    /// The access key (upper case) that presses or focuses this control, 0 for none.
    virtual char accessKey() const { return 0; }
    /// What its access key does (a button is pressed).
    virtual void activate() {}

    /// Draws the control into its own view (local coordinates from 0,0).
    virtual void draw(Surface& surface, const DrawContext& context) const = 0;
    /// A key for the focused control; returns whether it used it.
    virtual bool key(const KeyEvent& key);
    /// A mouse action at local cell (x, y) of the control.
    virtual void mouse(const MouseEvent& mouse, int x, int y);
    /// Called when the control loses the focus (closes a drop-down).
    virtual void blur() {}

    /// A drop-down list that is open over the screen, in screen coordinates.
    virtual std::optional<Rect> popupArea() const { return std::nullopt; }
    virtual void drawPopup(Surface& screen, const DrawContext& context) const;
    /// A mouse action at screen cell (x, y) inside the open drop-down.
    virtual void popupMouse(const MouseEvent& mouse, int x, int y);
    /// Closes the drop-down.
    virtual void closePopup() {}

    /// The control's top-left cell on the screen.
    int screenX() const;
    int screenY() const;

  protected:
    /// Raises an event of this control in its window's routines.
    void raise(EventKind event);
    /// Carries out what the user chose in the control (a directory to open, a drive): a
    /// run-time error raised meanwhile goes to the window's error trap for this control, and
    /// on, unchanged, when no trap takes it.
    void userChoice(const std::function<void()>& choice);
    std::uint8_t attr() const;
    /// The colour of text: the control's own, or setting 8 when disabled.
    std::uint8_t textAttr(const DrawContext& context) const;
    /// The control's colours swapped (a drop-down mark, a caret).
    std::uint8_t inverseAttr() const;
    /// The current entry of a list: in the highlight colours (settings 11 and 12) while the
    /// list has the focus, so that the focus can be seen; otherwise in swapped colours.
    std::uint8_t currentEntryAttr(const DrawContext& context) const;

  private:
    Window* window_;
    std::string name_;
    int index_;
    Rect area_;
    int backColor_;
    int foreColor_;
    int tabIndex_;
    bool enabled_;
    bool visible_;
    bool tabStop_;
};

}  // namespace forms

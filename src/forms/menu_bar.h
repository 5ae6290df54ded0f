// The menu bar under a window's top border and its drop-down menus. F10 (or a click, or the
// access key of a bar entry) opens it; arrows move, Enter chooses, one Esc leaves it however
// it was opened. Choosing an entry closes the menu, then raises the entry's Click.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "forms/access_text.h"
#include "forms/event.h"
#include "forms/geometry.h"
#include "forms/screen_settings.h"
#include "forms/surface.h"
#include "forms/window_def.h"

namespace forms {

class MenuBar {
  public:
    /// Called with the chosen entry (a bar entry without a drop-down, or a drop-down entry).
    using Chosen = std::function<void(const MenuDef&)>;

    MenuBar(std::vector<MenuDef> menus, Chosen chosen);

    bool empty() const { return menus_.empty(); }
    /// Whether the bar has the keyboard (an entry highlighted or a menu dropped).
    bool active() const { return highlighted_ >= 0; }
    bool dropped() const { return dropped_; }
    int highlighted() const { return highlighted_; }
    void close();
    /// F10: highlights the first bar entry.
    void activate();
    /// Opens the bar entry whose access key is `key`; returns whether one has it.
    bool openByKey(char key);

    /// A key while the bar is active; the bar takes every key then.
    void key(const KeyEvent& key);

    /// Draws the bar into the row `bar` (in the window's frame surface coordinates).
    void drawBar(Surface& bar, const ScreenSettings& settings) const;
    /// The open drop-down in screen coordinates, given the bar's screen position.
    std::optional<Rect> popupArea(int barScreenX, int barScreenY) const;
    void drawPopup(Surface& screen, int barScreenX, int barScreenY,
                   const ScreenSettings& settings) const;
    /// A press on the bar at column `x` (bar coordinates).
    void barPress(int x);
    /// A press inside the drop-down at screen cell (x, y).
    void popupPress(int x, int y, int barScreenX, int barScreenY);

  private:
    int titleAt(int x) const;
    int titleX(int title) const;
    void open(int title);
    void chooseEntry();
    void moveEntry(int delta);

    std::vector<MenuDef> menus_;
    std::vector<AccessText> titles_;
    Chosen chosen_;
    int highlighted_ = -1;
    bool dropped_ = false;
    int entry_ = 0;
};

}  // namespace forms

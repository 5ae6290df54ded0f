// A clipped, offset view of the cell screen: each window and control draws into one in its
// own local coordinates and cannot touch cells outside its area.
#pragma once

#include <cstdint>
#include <string_view>

#include "forms/access_text.h"
#include "forms/cell_screen.h"
#include "forms/geometry.h"

namespace forms {

class Surface {
  public:
    /// The whole screen, unclipped beyond its edges.
    explicit Surface(CellScreen& screen);

    /// A view of `area` (in this view's coordinates), clipped to this view.
    Surface sub(const Rect& area) const;

    int width() const { return width_; }
    int height() const { return height_; }
    /// The view's top-left cell on the screen.
    int screenX() const { return originX_; }
    int screenY() const { return originY_; }

    void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
    /// Writes `bytes` from (x, y) on one row; what leaves the view is cut off.
    void text(int x, int y, std::string_view bytes, std::uint8_t attr);
    void fill(const Rect& area, std::uint8_t ch, std::uint8_t attr);
    /// Writes a caption with its access letter in `hotAttr`, marked as an access key.
    void accessText(int x, int y, const AccessText& caption, std::uint8_t attr,
                    std::uint8_t hotAttr);
    /// Marks the cells of `area` as showing the focus and puts the screen's cursor on its
    /// first cell (where it is in the view).
    void markFocus(const Rect& area);
    /// Puts the screen's cursor on cell (x, y), where it is in the view: the focus that its
    /// own characters already show (a button's ►…◄).
    void placeCursor(int x, int y);

  private:
    Surface(CellScreen& screen, int originX, int originY, int width, int height, Rect clip);

    CellScreen* screen_;
    int originX_;
    int originY_;
    int width_;
    int height_;
    Rect clip_;  ///< in screen coordinates
};

}  // namespace forms

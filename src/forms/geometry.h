// Rectangles of character cells, the unit of every window and control placement.
#pragma once

#include <algorithm>

namespace forms {

/// A rectangle of cells: top-left column `x` and row `y`, `width` columns by `height` rows.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    /// The cells both rectangles cover (empty when they do not meet).
    Rect intersect(const Rect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int right = std::min(x + width, other.x + other.width);
        const int bottom = std::min(y + height, other.y + other.height);
        return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace forms

// Clipped drawing into the cell screen.
#include "forms/surface.h"

namespace forms {

Surface::Surface(CellScreen& screen)
    : Surface(screen, 0, 0, screen.width(), screen.height(),
              Rect{0, 0, screen.width(), screen.height()}) {}

Surface::Surface(CellScreen& screen, int originX, int originY, int width, int height, Rect clip)
    : screen_(&screen),
      originX_(originX),
      originY_(originY),
      width_(width),
      height_(height),
      clip_(clip) {}

// The new view keeps the full size asked for even where this one cuts it off; only the clip
// shrinks, so a nested view cannot draw outside its parent. In a view with origin (10, 5), an area
// at (2, 1) starts at screen cell (12, 6).
Surface Surface::sub(const Rect& area) const {
    const Rect onScreen{originX_ + area.x, originY_ + area.y, area.width, area.height};
    return Surface(*screen_, onScreen.x, onScreen.y, area.width, area.height,
                   clip_.intersect(onScreen));
}

// Text and fills also pass through here, so this one test clips them. It compares screen
// coordinates with clip_; width_ and height_ play no part.
void Surface::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    const int sx = originX_ + x;
    const int sy = originY_ + y;
    if (clip_.contains(sx, sy)) {
        screen_->put(sx, sy, ch, attr);
    }
}

// Each byte is clipped by itself, so text starting at x = -2 shows from its third byte at the
// earliest.
void Surface::text(int x, int y, std::string_view bytes, std::uint8_t attr) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(bytes[i]), attr);
    }
}

void Surface::fill(const Rect& area, std::uint8_t ch, std::uint8_t attr) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            put(x, y, ch, attr);
        }
    }
}

void Surface::accessText(int x, int y, const AccessText& caption, std::uint8_t attr,
                         std::uint8_t hotAttr) {
    text(x, y, caption.text, attr);
    // A negative hotIndex means the caption has no access letter.
    if (caption.hotIndex >= 0) {
        put(x + caption.hotIndex, y,
            static_cast<std::uint8_t>(caption.text[static_cast<std::size_t>(caption.hotIndex)]),
            hotAttr);
        // The mark is set through at(), not put(), so it needs its own clip test.
        const int sx = originX_ + x + caption.hotIndex;
        const int sy = originY_ + y;
        if (clip_.contains(sx, sy)) {
            screen_->at(sx, sy).mark = CellMark::AccessKey;
        }
    }
}

// Only the marks change here; characters and colours stay as drawn.
void Surface::markFocus(const Rect& area) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (clip_.contains(originX_ + x, originY_ + y)) {
                screen_->at(originX_ + x, originY_ + y).mark = CellMark::Focus;
            }
        }
    }
    placeCursor(area.x, area.y);
}

void Surface::placeCursor(int x, int y) {
    // Outside the clip the cursor stays where it was.
    if (clip_.contains(originX_ + x, originY_ + y)) {
        screen_->setCursor(originX_ + x, originY_ + y);
    }
}

}  // namespace forms

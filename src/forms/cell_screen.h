// The cell screen: a grid of code page 437 bytes with colour attributes, the one surface that
// every window and control draws into and that a backend presents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

/// What a cell shows besides its character and colours: an access key, or the focus (the
/// focused control's caret, its current entry, a highlighted menu entry). A display whose
/// colours may not tell them apart (no VGA palette) shows them by an attribute as well.
enum class CellMark : std::uint8_t { None, AccessKey, Focus };

/// One character cell: a code page 437 byte, an attribute (background in the high nibble,
/// foreground in the low nibble, DOS colour numbers 0..15) and its mark.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    CellMark mark = CellMark::None;
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr std::uint8_t makeAttr(std::uint8_t back, std::uint8_t fore) {
    return static_cast<std::uint8_t>((back & 0x0F) << 4 | (fore & 0x0F));
}

class CellScreen {
  public:
    CellScreen(int width = 80, int height = 25) { resize(width, height); }

    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
        clearCursor();
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
    Cell& at(int x, int y) { return cells_[index(x, y)]; }
    /// Writes one cell; cells outside the screen are ignored.
    void put(int x, int y, std::uint8_t ch, std::uint8_t attr, CellMark mark = CellMark::None) {
        if (contains(x, y)) {
            cells_[index(x, y)] = Cell{ch, attr, mark};
        }
    }
    /// The cell where the focus is (the focused control's caret, entry or caption), where a
    /// terminal that cannot hide its cursor rests it; none while nothing has the focus.
    bool hasCursor() const { return cursorX_ >= 0; }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    void setCursor(int x, int y) {
        if (contains(x, y)) {
            cursorX_ = x;
            cursorY_ = y;
        }
    }
    void clearCursor() { cursorX_ = cursorY_ = -1; }
    /// The bytes of row `y` (code page 437), for tests and the captures.
    std::string row(int y) const {
        std::string text;
        text.reserve(static_cast<std::size_t>(width_));
        for (int x = 0; x < width_; ++x) {
            text.push_back(static_cast<char>(at(x, y).ch));
        }
        return text;
    }
    friend bool operator==(const CellScreen&, const CellScreen&) = default;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    int width_ = 0;
    int height_ = 0;
    int cursorX_ = -1;
    int cursorY_ = -1;
    std::vector<Cell> cells_;
};

}  // namespace forms

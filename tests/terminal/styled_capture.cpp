/*
 * Turns a tmux capture with escape sequences into a grid of cells, each with its character and the
 * style in force when it was written. parseStyledCapture walks the bytes once, keeping a running
 * style that applySgr updates from the numbers sgrParameters extracts, and stamps that style on
 * each character it places. The style carries over from cell to cell and from row to row until
 * another sequence changes it, so the bytes must be read in order.
 */
#include "styled_capture.h"

#include <cstddef>
#include <stdexcept>

namespace terminal_test {

namespace {

// Length of the UTF-8 character that starts with `lead`.
std::size_t utf8Length(unsigned char lead) {
    // Tested from the highest range down, so each test needs only a lower bound: 0xE2, the first
    // byte of ░, fails this one, passes the next and gives 3.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// Splits the text between "ESC [" and "m" into numbers: "1;38;5;9" gives {1, 38, 5, 9}. An empty
// field counts as 0, so the result is never empty and a bare "ESC [ m" gives {0}, which applySgr
// takes as a full reset.
std::vector<int> sgrParameters(const std::string& text) {
    std::vector<int> values;
    int value = 0;
    bool any = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';' || c == ':') {
            values.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    values.push_back(any ? value : 0);
    return values;
}

// Applies the codes from left to right on top of the current style, so "0;4" first clears
// everything and then underlines. Codes without a branch here are passed over and leave the style
// as it was.
void applySgr(const std::vector<int>& values, StyledCell& style) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v == 0) {
            style = StyledCell{};
        } else if (v == 1) {
            style.bold = true;
        } else if (v == 22) {
            style.bold = false;
        } else if (v == 7) {
            style.reverse = true;
        } else if (v == 27) {
            style.reverse = false;
        } else if (v == 4) {
            style.underline = true;
        } else if (v == 24) {
            style.underline = false;
        } else if (v >= 30 && v <= 37) {
            style.fore = v - 30;
        } else if (v == 39) {
            style.fore = -1;
        } else if (v >= 40 && v <= 47) {
            style.back = v - 40;
        } else if (v == 49) {
            style.back = -1;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones in the palette: 93 gives 93 - 90 + 8
            // = 11.
            style.fore = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            style.back = v - 100 + 8;
        } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
            int colour = -1;
            if (values[i + 1] == 5 && i + 2 < values.size()) {
                colour = values[i + 2];
                // Steps over the operands so that they are not read as codes of their own; in
                // "38;5;7" the 7 would otherwise switch reverse on.
                i += 2;
            } else if (values[i + 1] == 2) {
                i += 4;  // direct RGB colours: no palette index to report
            }
            (v == 38 ? style.fore : style.back) = colour;
        }
    }
}

}  // namespace

StyledScreen::StyledScreen(int width, int height)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

// The bounds are checked for x and y separately, because an x past the right edge could still give
// a valid index into the next row.
const StyledCell& StyledScreen::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("cell outside the captured screen");
    }
    // Cells lie row after row: with a width of 6, cell (1, 1) is at 1 * 6 + 1 = 7.
    return cells_[static_cast<std::size_t>(y * width_ + x)];
}

StyledCell& StyledScreen::at(int x, int y) {
    // Shares the bounds check of the const overload. Casting const away is allowed because this
    // overload runs only on a non-const screen.
    return const_cast<StyledCell&>(static_cast<const StyledScreen&>(*this).at(x, y));
}

std::string StyledScreen::row(int y) const {
    std::string text;
    for (int x = 0; x < width_; ++x) {
        text += at(x, y).text;
    }
    return text;
}

namespace {

// The pictures of the VT100 alternate character set by their letters, as tmux shows them;
// capture-pane writes cells drawn in that set as Shift Out, the letters, Shift In.
std::string alternateCharacter(char letter) {
    static const std::string kLetters = "aqxlkmjtuwvn0+,-.`~fgyz{}";
    static const char* const kPictures[] = {"▒", "─", "│", "┌", "┐", "└", "┘", "├", "┤",
                                            "┬", "┴", "┼", "█", "→", "←", "↑", "↓", "◆",
                                            "·", "°", "±", "≤", "≥", "π", "£"};
    // The position in kLetters is the index into kPictures, so the two must keep the same order
    // and length: 'q' is at 1 and gives "─". A letter outside the list comes back unchanged.
    const std::size_t at = kLetters.find(letter);
    return at == std::string::npos ? std::string(1, letter) : kPictures[at];
}

}  // namespace

StyledScreen parseStyledCapture(const std::string& capture, int width, int height) {
    StyledScreen screen(width, height);
    StyledCell style;
    bool alternateSet = false;
    int x = 0;
    int y = 0;
    std::size_t i = 0;
    // Rows past the given height are ignored, so at() below is not called with a y out of range.
    while (i < capture.size() && y < height) {
        const auto c = static_cast<unsigned char>(capture[i]);
        if (c == 0x1B) {
            // CSI ... final; only SGR ('m') changes the style.
            if (i + 1 < capture.size() && capture[i + 1] == '[') {
                std::size_t end = i + 2;
                // A CSI sequence ends at its first byte from 0x40 to 0x7E; digits, ';' and ':' lie
                // below that range.
                while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) {
                    ++end;
                }
                if (end < capture.size() && capture[end] == 'm') {
                    applySgr(sgrParameters(capture.substr(i + 2, end - i - 2)), style);
                }
                i = end + 1;
            } else {
                i += 2;
            }
            continue;
        }
        if (c == '\n') {
            ++y;
            x = 0;
            ++i;
            // Only the character set falls back at a line end; the style is kept for the next row.
            alternateSet = false;
            continue;
        }
        if (c == 0x0E || c == 0x0F) {
            alternateSet = c == 0x0E;
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(c);
        if (x < width) {
            StyledCell& cell = screen.at(x, y);
            cell = style;
            // Only single-byte characters are looked up as letters. Copying the style has just put
            // its blank text in the cell, so the text must be set after it.
            cell.text = alternateSet && length == 1 ? alternateCharacter(capture[i])
                                                    : capture.substr(i, length);
        }
        // Counts on past the right edge too, so that surplus characters are dropped until the next
        // newline instead of wrapping.
        ++x;
        i += length;
    }
    return screen;
}

}  // namespace terminal_test

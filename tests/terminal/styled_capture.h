// The screen of a tmux pane as text rows and as cells with their colours, read from
// `capture-pane -p` and `capture-pane -p -e`.
#pragma once

#include <string>
#include <vector>

namespace terminal_test {

/// One cell of a captured pane: its character (UTF-8) and its SGR colours.
struct StyledCell {
    std::string text = " ";
    int fore = -1;  ///< palette index 0..255, -1 for the terminal's default colour
    int back = -1;  ///< palette index 0..255, -1 for the terminal's default colour
    bool bold = false;
    bool reverse = false;
    bool underline = false;
};

/// A captured pane: `rows` lines of `width` cells.
class StyledScreen {
  public:
    StyledScreen(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const StyledCell& at(int x, int y) const;
    StyledCell& at(int x, int y);
    /// The characters of row `y`.
    std::string row(int y) const;

  private:
    int width_;
    int height_;
    std::vector<StyledCell> cells_;
};

/// Reads the output of `capture-pane -p -e -N`: UTF-8 text with SGR escape sequences (plain
/// and bright colours, 256-colour indices, bold, reverse, underline, resets), the alternate
/// character set between Shift Out and Shift In read as its pictures. Each character is one cell;
/// cells the capture leaves out stay blank in default colours.
StyledScreen parseStyledCapture(const std::string& capture, int width, int height);

}  // namespace terminal_test

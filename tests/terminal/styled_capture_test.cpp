// Reading a pane captured with its colours.
#include "styled_capture.h"

#include <gtest/gtest.h>

namespace terminal_test {
namespace {

// Checks the parser on a short capture without tmux: plain, bright and indexed colours, each
// attribute switched on and off, and cells the capture never mentions.
TEST(TerminalStyledCapture, ColoursPerCell) {
    // The first line has five characters for a width of 6 and there is no third line, so (5, 0)
    // and (0, 2) must stay blank.
    const std::string capture =
        "\x1b[37m\x1b[44m░\x1b[93m\x1b[41mY\x1b[0mx\x1b[1;38;5;9;48;5;12mB\x1b[22;39;49m.\n"
        "\x1b[7mr\x1b[27;100;90mh\x1b[0;4mu\x1b[24mv";
    const StyledScreen screen = parseStyledCapture(capture, 6, 3);
    struct Expected {
        int x, y;
        const char* text;
        int fore, back;
        bool bold, reverse, underline = false;
    };
    // Bright codes land at 8 and up: 93 is expected as 11, and 100 and 90 both as 8.
    const Expected cells[] = {
        {0, 0, "░", 7, 4, false, false},         {1, 0, "Y", 11, 1, false, false},
        {2, 0, "x", -1, -1, false, false},       {3, 0, "B", 9, 12, true, false},
        {4, 0, ".", -1, -1, false, false},       {5, 0, " ", -1, -1, false, false},
        {0, 1, "r", -1, -1, false, true},        {1, 1, "h", 8, 8, false, false},
        {2, 1, "u", -1, -1, false, false, true}, {3, 1, "v", -1, -1, false, false, false},
        {0, 2, " ", -1, -1, false, false},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
        const StyledCell& cell = screen.at(e.x, e.y);
        EXPECT_EQ(cell.text, e.text);
        EXPECT_EQ(cell.fore, e.fore);
        EXPECT_EQ(cell.back, e.back);
        EXPECT_EQ(cell.bold, e.bold);
        EXPECT_EQ(cell.reverse, e.reverse);
        EXPECT_EQ(cell.underline, e.underline);
    }
    // The untouched last cell still adds its space.
    EXPECT_EQ(screen.row(0), "░YxB. ");
}

}  // namespace
}  // namespace terminal_test

// The status line: shown on the bottom row at once, outside the event loop, over the windows
// in the menu colours with its marked cells in the highlight colours; cut at the screen's
// width; kept by a repaint; cleared, the row shows again what was under it.
#include "forms/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace forms {
namespace {

// A window whose bottom border lies on the screen's last row.
WindowDef bottomWindow() {
    return WindowDef{.name = "Low",
                     .caption = "Low",
                     .left = 10,
                     .top = 20,
                     .width = 30,
                     .height = 5,
                     .backColor = 3,
                     .foreColor = 0,
                     .controlBox = true};
}

class StatusLineTest : public testing::ToolkitTest {
  protected:
    StatusLineTest() {
        toolkit_.define(bottomWindow());
        toolkit_.setScreenSetting(setting::kMenuBack, 1);
        toolkit_.setScreenSetting(setting::kMenuText, 14);
        toolkit_.setScreenSetting(setting::kMenuHighlightBack, 4);
        toolkit_.setScreenSetting(setting::kMenuHighlightText, 15);
        toolkit_.start("Low");
        toolkit_.present();
    }
};

TEST_F(StatusLineTest, ShownAtOnceOverTheWindowsThenClearedToWhatWasUnder) {
    const std::string under = screen().row(24);
    const std::string above = screen().row(23);
    const std::uint8_t frameColour = screen().attrAt(20, 24);
    const unsigned long presents = screen().presentCount();

    // "[" at 5, "\xDB\xDB" marked at 6 and 7, "\xB0" at 8.
    toolkit_.showStatusLine({.text = "Busy [\xDB\xDB\xB0] 5%", .markStart = 6, .markLength = 2});
    EXPECT_EQ(screen().presentCount(), presents + 1) << "presented without the event loop";
    EXPECT_TRUE(toolkit_.statusLineShown());
    EXPECT_EQ(screen().row(24), "Busy [██░] 5%" + std::string(67, ' '));
    for (int x : {0, 5, 8, 13, 20, 79}) {
        EXPECT_EQ(screen().attrAt(x, 24), makeAttr(1, 14)) << "column " << x;
    }
    for (int x : {6, 7}) {
        EXPECT_EQ(screen().attrAt(x, 24), makeAttr(4, 15)) << "column " << x;
    }
    EXPECT_EQ(screen().row(23), above) << "the rows above stay";

    toolkit_.repaint();
    toolkit_.present();
    EXPECT_EQ(screen().row(24).substr(0, 4), "Busy") << "a repaint keeps the line";

    toolkit_.clearStatusLine();
    EXPECT_FALSE(toolkit_.statusLineShown());
    EXPECT_EQ(screen().row(24), under);
    EXPECT_EQ(screen().attrAt(20, 24), frameColour);
    const unsigned long afterClear = screen().presentCount();
    toolkit_.clearStatusLine();
    EXPECT_EQ(screen().presentCount(), afterClear) << "nothing to clear, nothing presented";
}

TEST_F(StatusLineTest, LongTextIsCutAtTheScreensWidth) {
    std::string text(100, 'x');
    text[79] = 'e';
    toolkit_.showStatusLine({.text = text, .markStart = 75, .markLength = 20});
    EXPECT_EQ(screen().row(24), std::string(79, 'x') + "e");
    EXPECT_EQ(screen().attrAt(79, 24), makeAttr(4, 15));
    EXPECT_EQ(screen().attrAt(74, 24), makeAttr(1, 14));
}

}  // namespace
}  // namespace forms

// The screen settings: defaults, the checks and their errors, repainting only on a change.
#include "forms/screen_settings.h"

#include <gtest/gtest.h>

#include "errors/runtime_error.h"
#include "fixture.h"

namespace forms {
namespace {

TEST(ScreenSettings, DefaultsOfTheNamedSettings) {
    const ScreenSettings settings;
    // Pairs of setting and default value. The object is fresh and const, so the values come from
    // construction alone.
    const std::pair<int, int> defaults[] = {
        {setting::kAccessKey, 15},        {setting::kPlainFrameBack, 7},
        {setting::kPlainFrameFore, 0},    {setting::kShadow, 255},
        {setting::kButtonText, 0},        {setting::kDesktopBack, 0},
        {setting::kDesktopFore, 7},       {setting::kDesktopFill, 176},
        {setting::kDisabledText, 8},      {setting::kMenuBack, 7},
        {setting::kMenuText, 0},          {setting::kMenuHighlightBack, 0},
        {setting::kMenuHighlightText, 7}, {setting::kBoxFrameBack, 0},
        {setting::kBoxFrameFore, 15}};
    for (const auto& [index, value] : defaults) {
        EXPECT_EQ(settings.get(index), value) << "setting " << index;
    }
}

// One call of set that must throw, with the number of the error it must raise. The screen width
// belongs to the case because one check depends on it.
struct Refused {
    int index;
    int value;
    int screenWidth;
    int error;
};

TEST(ScreenSettings, RefusedValuesRaiseTheirErrors) {
    // The cases sit on the edges of the ranges. Index 17 is known, since its value is what gets
    // refused, while 18 and -1 are not settings at all (422). A colour of 16 or -1 and a fill
    // character of 256 or -1 are bad values (380). Fill character 0 is refused on 132 columns
    // (271) but accepted on 80, as the next test shows.
    const Refused cases[] = {
        {18, 0, 80, 422},  {-1, 0, 80, 422},  {4, 16, 80, 380}, {1, -1, 80, 380},
        {17, 16, 80, 380}, {7, 256, 80, 380}, {7, -1, 80, 380}, {7, 0, 132, 271},
    };
    for (const Refused& c : cases) {
        // A new object for each case, so a value accepted by mistake cannot influence the cases
        // after it.
        ScreenSettings settings;
        try {
            settings.set(c.index, c.value, c.screenWidth);
            ADD_FAILURE() << "setting " << c.index << " = " << c.value << " was accepted";
        } catch (const errors::RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error) << "setting " << c.index << " = " << c.value;
        }
    }
}

TEST(ScreenSettings, SwitchesTakeAnyNonzeroValueAsOn) {
    ScreenSettings settings;
    settings.set(setting::kShadow, 0, 80);
    EXPECT_FALSE(settings.shadowOn());
    // A switch does not keep the number it was given: 5 is stored as 255, which is what get
    // returns below.
    settings.set(setting::kShadow, 5, 80);
    EXPECT_TRUE(settings.shadowOn());
    EXPECT_EQ(settings.get(setting::kShadow), 255);
    // The result of set tells whether the stored value changed. -1 becomes 255 before the
    // comparison, and 255 is already there, so the answer is false. For a colour, -1 would have
    // been refused.
    EXPECT_FALSE(settings.set(setting::kShadow, -1, 80)) << "-1 is the same 'on' as 5";
    EXPECT_TRUE(settings.set(setting::kDesktopFill, 0, 80))
        << "fill character 0 is allowed on 80 columns";
}

using ScreenSettingRepaint = testing::ToolkitTest;

TEST_F(ScreenSettingRepaint, OnlyAChangedValueRepaintsExceptTheFillCharacter) {
    // Counts are compared with this starting value, so the test does not depend on how often the
    // toolkit painted before.
    const auto before = toolkit_.repaintCount();
    // 7 is the default of this setting, so nothing changes and no repaint follows.
    toolkit_.setScreenSetting(setting::kPlainFrameBack, 7);
    toolkit_.setScreenSetting(setting::kShadow, 5);  // already on
    EXPECT_EQ(toolkit_.repaintCount(), before);
    toolkit_.setScreenSetting(setting::kPlainFrameBack, 1);
    EXPECT_EQ(toolkit_.repaintCount(), before + 1);
    // 176 is also the default, yet the fill character repaints even when it stays the same: the
    // count goes from before + 1 to before + 2.
    toolkit_.setScreenSetting(setting::kDesktopFill, 176);
    EXPECT_EQ(toolkit_.repaintCount(), before + 2);
    EXPECT_EQ(toolkit_.screen().at(0, 0).ch, 176);
    EXPECT_EQ(toolkit_.screen().at(0, 0).attr, makeAttr(0, 7));
}

// The expected count is worked out from the screen: 80 x 25 is 2000 cells. The window covers 40 of
// them, and its shadow takes 2 x 4 at the right and 8 below, which have their own colours. That
// leaves 1944 background cells to send.
TEST_F(ScreenSettingRepaint, TheLoopSendsOnlyChangedCells) {
    toolkit_.define(WindowDef{.name = "W", .width = 10, .height = 4});
    unsigned long repaints = 0;
    script()
        .check([&] { repaints = toolkit_.repaintCount(); })
        .key(KeyEvent::Key::F12)  // changes nothing
        .check([&] {
            EXPECT_EQ(screen().lastCellsSent(), 0u);
            EXPECT_EQ(toolkit_.repaintCount(), repaints);
            // The repaint happens inside this call, so the count rises at once. The changed cells
            // are sent later, when the loop goes round, which is why another F12 comes before the
            // next check.
            toolkit_.setScreenSetting(setting::kDesktopBack, 4);
            EXPECT_EQ(toolkit_.repaintCount(), repaints + 1);
        })
        .key(KeyEvent::Key::F12)
        .check([&] {
            // The background outside the window (and its shadow) took the new colour.
            EXPECT_EQ(screen().lastCellsSent(), 80u * 25u - 10u * 4u - 2u * 4u - 8u);
            EXPECT_EQ(screen().attrAt(50, 20), makeAttr(4, 7));
        })
        .ctrl(KeyEvent::Key::F4);
    // Ctrl+F4 at the end of the script closes the one window, and that lets run return.
    toolkit_.start("W");
    toolkit_.run();
}

TEST_F(ScreenSettingRepaint, ARefusedValueLeavesTheSettingAndNamesTheCaller) {
    // This must stay exactly two lines above the call of setScreenSetting: the error carries the
    // line of its caller. A line put in between makes the test fail.
    const int line = __LINE__ + 2;
    try {
        toolkit_.setScreenSetting(setting::kButtonText, 16);
        FAIL();
    } catch (const errors::RuntimeError& error) {
        EXPECT_EQ(error.number(), 380);
        EXPECT_EQ(static_cast<int>(error.where().line()), line);
    }
    // The value is checked before it is stored, so the default 0 is still there.
    EXPECT_EQ(toolkit_.screenSetting(setting::kButtonText), 0);
}

TEST_F(ScreenSettingRepaint, BackgroundFollowsSettingsFiveToSeven) {
    toolkit_.setScreenSetting(setting::kDesktopBack, 1);
    toolkit_.setScreenSetting(setting::kDesktopFore, 14);
    toolkit_.setScreenSetting(setting::kDesktopFill, '#');
    // No repaint is asked for here; each changed setting has already redrawn the screen. No window
    // is open, so the middle cell shows plain background.
    EXPECT_EQ(toolkit_.screen().at(40, 12).ch, '#');
    EXPECT_EQ(toolkit_.screen().at(40, 12).attr, makeAttr(1, 14));
}

}  // namespace
}  // namespace forms

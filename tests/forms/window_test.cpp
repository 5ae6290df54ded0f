// Drawing: the background, a window's frame, caption, control-box mark, menu bar and
// controls, the shadow, and where colours come from.
#include <gtest/gtest.h>

#include <functional>

#include "errors/runtime_error.h"
#include "fixture.h"
#include "forms/command_button.h"
#include "forms/cp437.h"
#include "forms/label.h"

namespace forms {
namespace {

// Returned by value, so a test can change its copy and define it under another name. At left 10,
// top 5, width 24 and height 8 it covers columns 10 to 33 and rows 5 to 12; the positions the
// tests read follow from these numbers, so a change here moves them all.
WindowDef demoWindow() {
    WindowDef def{.name = "Demo",
                  .caption = "Demo",
                  .left = 10,
                  .top = 5,
                  .width = 24,
                  .height = 8,
                  .backColor = 3,
                  .foreColor = 0,
                  .controlBox = true};
    // '&' is not drawn in a menu caption: it marks the next letter as the access letter, so
    // "&File" shows as "File" with its F at column 13. The two entries share one name and differ
    // by index.
    def.menus = {{.name = "mnuFile",
                  .caption = "&File",
                  .entries = {{.name = "mnuItem", .index = 0, .caption = "&Open"},
                              {.name = "mnuItem", .index = 1, .caption = "Close"}}},
                 {.name = "mnuHelp", .caption = "Help"}};
    // Control positions count from inside the frame and below the menu bar, here column 11 and row
    // 7. The label at left 1, top 0 starts at (12, 7); the button at left 12, top 2 starts at (23,
    // 9), and its caption stands on the middle one of its three rows, row 10.
    def.controls = {
        {.kind = ControlKind::Label,
         .name = "Label1",
         .top = 0,
         .left = 1,
         .height = 2,
         .width = 9,
         .backColor = 3,
         .foreColor = 14,
         .caption = "Hello big world"},
        {.kind = ControlKind::CommandButton,
         .name = "cmdGo",
         .top = 2,
         .left = 12,
         .height = 3,
         .width = 8,
         .backColor = 7,
         .tabIndex = 0,
         .caption = "&Go"},
    };
    return def;
}

// Demo is only defined here, not started, so each test can first change settings, define further
// windows or replace the definition.
class Drawing : public testing::ToolkitTest {
  protected:
    Drawing() { toolkit_.define(demoWindow()); }
};

TEST_F(Drawing, WindowReadsAsAPicture) {
    toolkit_.setScreenSetting(setting::kShadow, 0);
    toolkit_.start("Demo");
    toolkit_.repaint();
    std::vector<std::string> rows;
    // Takes the window with one row of background above and below and two columns on each side:
    // rows 4 to 13, columns 8 to 35.
    for (int y = 4; y < 14; ++y) {
        // Cut before the conversion: in CP437 a cell is one byte, so substr counts columns, while
        // in UTF-8 a character such as the background's takes several bytes.
        rows.push_back(cp437ToUtf8(toolkit_.screen().row(y).substr(8, 28)));
    }
    // clang-format off
    const std::vector<std::string> expected = {
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
        "░░ [■]      Demo          ░░",
        "░░   File  Help           ░░",
        "░░  Hello big             ░░",
        "░░  world                 ░░",
        "░░                        ░░",
        "░░               ►Go◄     ░░",
        "░░                        ░░",
        "░░                        ░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    };
    // clang-format on
    EXPECT_EQ(rows, expected);
}

// Each setting gets a value that differs from the window's own colours 3 and 0, so a cell that
// takes its colour from the wrong place shows.
TEST_F(Drawing, ColoursComeFromTheWindowTheControlsAndTheSettings) {
    toolkit_.setScreenSetting(setting::kBoxFrameBack, 1);
    toolkit_.setScreenSetting(setting::kBoxFrameFore, 15);
    toolkit_.setScreenSetting(setting::kMenuBack, 1);
    toolkit_.setScreenSetting(setting::kMenuText, 14);
    toolkit_.setScreenSetting(setting::kButtonText, 1);
    toolkit_.start("Demo");
    toolkit_.repaint();
    const CellScreen& screen = toolkit_.screen();
    EXPECT_EQ(screen.at(10, 5).attr, makeAttr(1, 15)) << "frame of a window with control box";
    EXPECT_EQ(screen.at(10, 9).attr, makeAttr(1, 15)) << "left border";
    EXPECT_EQ(screen.at(20, 5).attr, makeAttr(1, 15)) << "caption";
    EXPECT_EQ(screen.at(12, 6).attr, makeAttr(1, 14)) << "menu bar";
    EXPECT_EQ(screen.at(13, 6).attr, makeAttr(1, 15)) << "access letter F, setting 0";
    EXPECT_EQ(screen.at(14, 6).attr, makeAttr(1, 14));
    EXPECT_EQ(screen.at(12, 7).attr, makeAttr(3, 14)) << "label in its own colours";
    // The label spans columns 12 to 20, so column 30 on the same row is bare interior.
    EXPECT_EQ(screen.at(30, 7).attr, makeAttr(3, 0)) << "interior in the window's colours";
    EXPECT_EQ(screen.at(27, 10).attr, makeAttr(7, 1)) << "button caption in setting 4";
    // The button's caption row holds the focus marks at columns 25 and 28 with "Go" between them,
    // so G is at 26 and o at 27.
    EXPECT_EQ(screen.at(26, 10).attr, makeAttr(7, 15)) << "access letter G, setting 0";
    EXPECT_EQ(screen.at(23, 9).attr, makeAttr(7, 1)) << "button body in its back colour";
}

TEST_F(Drawing, WindowWithoutControlBoxTakesSettingsOneAndTwo) {
    WindowDef plain = demoWindow();
    plain.name = "Plain";
    plain.controlBox = false;
    toolkit_.define(plain);
    toolkit_.setScreenSetting(setting::kPlainFrameBack, 1);
    toolkit_.setScreenSetting(setting::kPlainFrameFore, 14);
    toolkit_.start("Plain");
    toolkit_.repaint();
    EXPECT_EQ(toolkit_.screen().at(10, 5).attr, makeAttr(1, 14));
    // With a control box the mark takes columns 11 to 13 of the top row; here they stay blank like
    // the rest of the border.
    EXPECT_EQ(cp437ToUtf8(toolkit_.screen().row(5).substr(10, 6)), "      ")
        << "no control-box mark";
}

// For this window the shadow is columns 34 and 35 on rows 6 to 13, and row 13 from column 12 on.
// The cells are picked on both sides of each edge.
TEST_F(Drawing, ShadowFallsOneRowDownAndTwoColumnsRight) {
    toolkit_.start("Demo");
    toolkit_.repaint();
    const CellScreen& screen = toolkit_.screen();
    // Read from the settings, so the test holds whatever their defaults are.
    const std::uint8_t shade = makeAttr(toolkit_.screenSetting(setting::kShadowBack),
                                        toolkit_.screenSetting(setting::kShadowFore));
    // The window covers columns 10..33 and rows 5..12.
    struct Cell {
        int x;
        int y;
        bool shaded;
    };
    const Cell cells[] = {
        {34, 5, false}, {34, 6, true},  {35, 6, true},   {36, 6, false}, {35, 13, true},
        {34, 12, true}, {12, 13, true}, {11, 13, false}, {33, 13, true}, {20, 14, false},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(screen.at(c.x, c.y).attr == shade, c.shaded) << c.x << "," << c.y;
        // 176 is the light shade character of CP437 that fills the background. It is expected in
        // shaded and unshaded cells alike, since a shadow changes only the attribute.
        EXPECT_EQ(screen.at(c.x, c.y).ch, 176) << "the shadow keeps the characters under it";
    }
    toolkit_.setScreenSetting(setting::kShadow, 0);
    // There is no repaint() between the new setting and this check, so the change must reach the
    // cells by itself.
    EXPECT_NE(screen.at(34, 6).attr, shade);
}

TEST_F(Drawing, TinyWindowHasNoShadow) {
    toolkit_.define(WindowDef{.name = "Tiny", .left = 5, .top = 5, .width = 2, .height = 4});
    toolkit_.start("Tiny");
    toolkit_.repaint();
    // The window covers columns 5 and 6 from row 5 on, so (7, 6) is the first cell a shadow would
    // take: one past the right edge, one row down.
    EXPECT_EQ(toolkit_.screen().at(7, 6).attr, makeAttr(0, 7));
}

TEST_F(Drawing, InactiveWindowFrameInItsOwnColours) {
    WindowDef top = demoWindow();
    top.name = "Top";
    // Columns 40 to 63 leave Demo, at 10 to 33, fully in view, so both frames can be read.
    top.left = 40;
    toolkit_.define(top);
    toolkit_.start("Demo");
    // Started second, so Top is the active window and Demo the inactive one.
    toolkit_.start("Top");
    toolkit_.repaint();
    // 3 and 0 are Demo's own back and fore colours; the active window's frame below takes the box
    // frame settings, left at their defaults here.
    EXPECT_EQ(toolkit_.screen().at(10, 5).attr, makeAttr(3, 0));
    EXPECT_EQ(toolkit_.screen().at(40, 5).attr, makeAttr(0, 15));
    EXPECT_EQ(cp437ToUtf8(toolkit_.screen().row(10).substr(23, 8)), "   Go   ")
        << "only the active window shows its focused button";
}

TEST_F(Drawing, MoveKeepsTheSizeAndChecksItsValues) {
    Window& window = toolkit_.start("Demo");
    window.move(14, 2);
    EXPECT_EQ(window.left(), 14);
    EXPECT_EQ(window.top(), 2);
    EXPECT_EQ(window.width(), 24);
    EXPECT_EQ(window.height(), 8);
    toolkit_.repaint();
    EXPECT_EQ(cp437ToUtf8(toolkit_.screen().row(2).substr(14, 4)), " [■]");
    EXPECT_THROW(window.move(-1, 2), errors::RuntimeError);
    // The position tried next would be valid otherwise, so the error comes from the window's
    // state.
    window.setWindowState(2);
    try {
        window.move(1, 1);
        FAIL();
    } catch (const errors::RuntimeError& error) {
        EXPECT_EQ(error.number(), 384);
    }
}

TEST_F(Drawing, ControlsAreReachedByNameIgnoringCase) {
    WindowDef def = demoWindow();
    // Two controls with one name and different indexes form a control array, which is reached by
    // name and index together.
    def.controls.push_back({.kind = ControlKind::CommandButton, .name = "cmdA", .index = 0});
    def.controls.push_back({.kind = ControlKind::CommandButton, .name = "cmdA", .index = 1});
    def.name = "Arrays";
    toolkit_.define(def);
    Window& window = toolkit_.load("ARRAYS");
    // Compares addresses: both spellings must give the same object, not an equal one.
    EXPECT_EQ(&window.control<Label>("LABEL1"), &window.control<Label>("label1"));
    EXPECT_EQ(window.control<CommandButton>("CMDA", 1).index(), 1);
    const std::pair<std::function<void()>, int> errors[] = {
        {[&] { window.control("Nothing"); }, 423},
        {[&] { window.control("cmdA"); }, 344},
        {[&] { window.control("cmdA", 2); }, 340},
        {[&] { window.control("Label1", 0); }, 343},
        {[&] { window.control<CommandButton>("Label1"); }, 425},
        {[&] { toolkit_.load("NoSuchWindow"); }, 424},
    };
    // The calls run only here, each in its own try. In order they are an unknown control, an array
    // without an index, an index the array lacks, an index on a control that is no array, a
    // control of another type and an unknown window. ADD_FAILURE, unlike FAIL, lets the remaining
    // cases run.
    for (const auto& [call, number] : errors) {
        try {
            call();
            ADD_FAILURE() << "no error " << number;
        } catch (const errors::RuntimeError& error) {
            EXPECT_EQ(error.number(), number);
        }
    }
}

TEST_F(Drawing, ReachingAControlLoadsItsWindowOnceAndRunsLoad) {
    int loads = 0;
    WindowDef def = demoWindow();
    // Counts how often the Load routine runs. The definition keeps the name Demo, so it takes the
    // place of the fixture's.
    def.routines = {{"Form", EventKind::Load, [&](int) { ++loads; }}};
    toolkit_.define(def);
    // The window has not been started: asking for its control is what loads it. The second call
    // finds it loaded, so the count stays at 1.
    toolkit_.control<Label>("demo", "Label1").setCaption("A&B.TXT");
    toolkit_.control<Label>("DEMO", "label1");
    EXPECT_EQ(loads, 1);
    Window& window = toolkit_.window("Demo");
    EXPECT_FALSE(window.shown()) << "loading does not show";
    window.show();
    toolkit_.repaint();
    EXPECT_EQ(cp437ToUtf8(toolkit_.screen().row(7).substr(12, 9)), "A&B.TXT  ")
        << "a label shows '&' as it is";
    // Unloading drops the caption set above. The next load builds the window from its definition,
    // so the label is back to its first text.
    window.unload();
    toolkit_.window("Demo");
    EXPECT_EQ(loads, 2) << "an unloaded window loads afresh";
    EXPECT_EQ(toolkit_.control<Label>("Demo", "Label1").caption(), "Hello big world");
}

// The notice of a display too small for the screen, made from the display's size, and what
// Esc, Ctrl+C and Alt+X do then.
std::string notice(int width, int height) {
    // With two-digit sizes the text is 57 characters long: it fits a row of 60 with three blanks
    // over, but not one of 40.
    return "At least 80x23, has " + std::to_string(width) + "x" + std::to_string(height) +
           ". Esc, Ctrl+C or Alt+X to leave.";
}

// Thrown by the notice's way out, so that a test sees the toolkit take it.
struct LeftSmallDisplay {};

TEST_F(Drawing, SmallerScreenShowsOneLineUntilItGrows) {
    // Nothing here should take the way out; if a key did, the exception would leave run() and fail
    // the test.
    toolkit_.setTooSmallNotice(notice, [] { throw LeftSmallDisplay{}; });
    toolkit_.define(WindowDef{.name = "W", .width = 10, .height = 4});
    std::vector<std::string> small;
    std::vector<std::string> narrow;
    int widthWhileSmall = 0;
    // The script is queued now and played by run(), each check at its place between the events.
    // What the display shows while small is therefore copied inside the checks and compared after
    // run() returns.
    script()
        .resize(60, 20)
        .check([&] {
            small = screen().rows(0, 0, 60, 2);
            widthWhileSmall = toolkit_.screenWidth();
        })
        // Keys other than the ways out, and the mouse, are dropped, not kept for later.
        .ctrl(KeyEvent::Key::F4)
        .key(KeyEvent::Key::Enter)
        .type("x")
        .alt('f')
        .click(1, 0)
        .resize(40, 20)
        .check([&] { narrow = screen().rows(0, 0, 40, 3); })
        .resize(80, 22)
        .check([&] { EXPECT_EQ(screen().row(0).substr(0, notice(80, 22).size()), notice(80, 22)); })
        .resize(80, 23)
        .check([&] {
            // The limit is inclusive: 80 x 22 above still shows the notice, one more row brings
            // the window back. Had the Ctrl+F4 sent while small been kept, it would have closed
            // the window by now.
            EXPECT_EQ(toolkit_.screenHeight(), 23) << "80 x 23 is big enough";
            EXPECT_EQ(screen().rows(0, 0, 3, 1)[0], " [■") << "the window is back";
        })
        .resize(100, 30)
        .check([&] {
            EXPECT_EQ(screen().screen().width(), 100);
            EXPECT_EQ(toolkit_.screenWidth(), 100);
            EXPECT_EQ(toolkit_.screenHeight(), 30);
            EXPECT_EQ(screen().rows(0, 0, 3, 1)[0], " [■") << "the window is back";
        })
        .ctrl(KeyEvent::Key::F4);
    toolkit_.start("W");
    toolkit_.run();
    EXPECT_EQ(small[0], notice(60, 20) + std::string(60 - notice(60, 20).size(), ' '));
    EXPECT_EQ(small[1], std::string(60, ' '));
    // The toolkit's own screen does not shrink with a 60-column display, so windows keep a screen
    // they can be laid out on.
    EXPECT_EQ(widthWhileSmall, 80) << "the screen stays at least 80 x 23";
    // Narrower than the notice: broken at a blank onto the next row, with the size it has now.
    EXPECT_EQ(narrow, (std::vector<std::string>{"At least 80x23, has 40x20. Esc, Ctrl+C  ",
                                                "or Alt+X to leave.                      ",
                                                std::string(40, ' ')}));
}

TEST_F(Drawing, EscCtrlCAndAltXLeaveWhileTheDisplayIsTooSmall) {
    const std::vector<std::pair<std::string, Event>> waysOut = {
        {"Esc", KeyEvent{.code = KeyEvent::Key::Esc}},
        {"Ctrl+C", KeyEvent{.code = KeyEvent::Key::Char, .ch = 'c', .ctrl = true}},
        {"Alt+X", KeyEvent{.code = KeyEvent::Key::Char, .ch = 'x', .alt = true}},
        {"Alt+Shift+X", KeyEvent{.code = KeyEvent::Key::Char, .ch = 'X', .alt = true}},
    };
    for (const auto& [name, key] : waysOut) {
        SCOPED_TRACE(name);
        // A toolkit for each key, because the exception breaks off run() in the middle of its
        // script.
        auto backend = std::make_unique<HeadlessBackend>();
        // Taken before the move: the toolkit then owns the backend, and this pointer is the way
        // left to its script.
        HeadlessBackend* shown = backend.get();
        Toolkit toolkit(std::move(backend), dos_);
        toolkit.setTooSmallNotice(notice, [] { throw LeftSmallDisplay{}; });
        toolkit.define(WindowDef{.name = "W", .width = 10, .height = 4});
        // One column short with rows to spare: a single side below the limit is enough for the
        // notice.
        shown->script().resize(79, 30).event(key);
        toolkit.start("W");
        EXPECT_THROW(toolkit.run(), LeftSmallDisplay);
    }
}

TEST_F(Drawing, TheWaysOutOfTheNoticeAreOrdinaryKeysOnAScreenThatFits) {
    toolkit_.setTooSmallNotice(notice, [] { throw LeftSmallDisplay{}; });
    toolkit_.define(WindowDef{.name = "W", .width = 10, .height = 4});
    script()
        .resize(80, 24)
        .key(KeyEvent::Key::Esc)
        .event(KeyEvent{.code = KeyEvent::Key::Char, .ch = 'c', .ctrl = true})
        .check([&] {
            EXPECT_EQ(toolkit_.screenHeight(), 24) << "80 x 24 is big enough";
            EXPECT_EQ(screen().rows(0, 0, 3, 1)[0], " [■");
        })
        .ctrl(KeyEvent::Key::F4);
    toolkit_.start("W");
    // The same way out as before is set, so Esc or Ctrl+C taken as one would throw here. The final
    // Ctrl+F4 closes the window and lets run() return.
    EXPECT_NO_THROW(toolkit_.run());
}

TEST_F(Drawing, AScreenThatShrinksKeepsItsWindowsOnIt) {
    // Placed for a 120 x 40 screen: on 80 x 25 it would reach past both edges.
    toolkit_.define(WindowDef{.name = "Far", .left = 60, .top = 20, .width = 51, .height = 16});
    toolkit_.define(WindowDef{.name = "Near", .left = 2, .top = 1, .width = 20, .height = 5});
    script()
        .resize(120, 40)
        .check([&] { toolkit_.window("Near").show(); })
        .resize(80, 25)
        .check([&] {
            // Far is moved just enough to fit, its size kept: 80 - 51 = 29 for the left and 25 -
            // 16 = 9 for the top. The frame then ends on the last column and row, with no room
            // kept for the shadow.
            EXPECT_EQ(toolkit_.window("Far").left(), 29);
            EXPECT_EQ(toolkit_.window("Far").top(), 9);
            EXPECT_EQ(toolkit_.window("Near").left(), 2) << "a window that fits stays put";
            EXPECT_EQ(toolkit_.window("Near").top(), 1);
        })
        .resize(120, 40)
        .check([&] { EXPECT_EQ(toolkit_.window("Far").left(), 29) << "growing moves nothing"; })
        .ctrl(KeyEvent::Key::F4)
        .ctrl(KeyEvent::Key::F4);
    // Near is shown later, from the script, so two windows are open at the end and the script
    // needs one Ctrl+F4 for each before run() returns.
    toolkit_.start("Far");
    toolkit_.run();
}

}  // namespace
}  // namespace forms

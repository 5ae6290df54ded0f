// The program on terminals of other sizes than 80x25: 80x23 (tmux's pane in an 80x24
// terminal), 80x24 and a larger one run the whole program with its windows centred on them;
// below 80x23 the notice, naming the size it measured, and its three ways out.
// And what the focus and the type filter show on the screen.
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

constexpr DosColours kActiveFrame{1, 15};
constexpr DosColours kGreyWindow{7, 0};
constexpr DosColours kHighlight{4, 14};  // a focused list's current entry and focus mark
constexpr DosColours kListColours{7, 1};
const std::string kMainCaption = "+ + + Orvane Software Tandril + + +";

using TerminalProgramSizes = TmuxProgramTest;

TEST_F(TerminalProgramSizes, JourneysOn80x23And80x24And100x30) {
    struct Size {
        int width;
        int height;
        Rect main;
        Rect copyMove;
        Rect help;
    };
    const std::vector<Size> sizes = {
        // The main window and its shadow fill rows 1 to 22 of 23.
        {80, 23, {14, 1, 51, 21}, {28, 2, 24, 19}, {7, 3, 65, 16}},
        {80, 24, {14, 1, 51, 21}, {28, 2, 24, 19}, {7, 4, 65, 16}},
        {100, 30, {24, 4, 51, 21}, {38, 5, 24, 19}, {17, 7, 65, 16}},
    };
    folder_.file("readme.txt", 10);
    folder_.file("SUB/inner.txt", 20);
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        start({}, "xterm-256color", size.width, size.height);
        StyledScreen screen = settledScreen();
        ASSERT_EQ(screen.width(), size.width);
        expectWindow(screen, {size.main, kMainCaption, kActiveFrame, kGreyWindow, true, true});
        expectBackground(screen, {withShadow(size.main)});

        // Into SUB with the directory list, then its file opens Copy/Move, centred too.
        session_->sendText("S");
        session_->sendKeys({"Enter"});
        ASSERT_TRUE(waitFor("inner.txt"));
        session_->sendKeys({"Tab", "Down", "Enter"});
        ASSERT_TRUE(waitFor("Copy  Move  Exit"));
        screen = settledScreen();
        expectWindow(screen, {size.copyMove, "", kActiveFrame, DosColours{4, 1}, true});
        EXPECT_TRUE(findText(screen, "inner.txt", size.copyMove).has_value()) << "its label";
        expectBackground(screen, {size.main, withShadow(size.copyMove)});
        session_->sendKeys({"M-e"});
        ASSERT_TRUE(waitForGone("Copy  Move  Exit"));

        // Help through the menu, and back to the main window as it was.
        session_->sendKeys({"F10", "Enter", "Enter"});
        ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
        screen = settledScreen();
        expectWindow(screen,
                     {size.help, "How to copy/move files", kActiveFrame, kGreyWindow, true});
        expectBackground(screen, {size.main, withShadow(size.help)});
        session_->sendKeys({"M-e"});
        ASSERT_TRUE(waitForGone("COPYING/MOVING FILES"));
        screen = settledScreen();
        expectWindow(screen, {size.main, kMainCaption, kActiveFrame, kGreyWindow, true, true});
        expectBackground(screen, {withShadow(size.main)});
        EXPECT_TRUE(findText(screen, "inner.txt", size.main).has_value());

        session_->sendKeys({"M-x"});
        const auto exit = session_->waitForExit();
        ASSERT_TRUE(exit.has_value()) << session_->screenText();
        EXPECT_EQ(exit->status, 0);
    }
}

TEST_F(TerminalProgramSizes, BelowTheSizeEscCtrlCOrAltXLeaveWithTheTerminalGivenBack) {
    for (const char* key : {"Escape", "C-c", "M-x"}) {
        SCOPED_TRACE(key);
        // Started on a terminal one row short of the size.
        startRecorded("", 80, 22);
        ASSERT_TRUE(waitForTooSmall(80, 22));
        session_->sendKeys({key});
        expectTerminalGivenBack(0);
    }
}

TEST_F(TerminalProgramSizes, TheNoticeNamesTheSizeItMeasuredAfterEachResize) {
    startRecorded("", 70, 20);
    ASSERT_TRUE(waitForTooSmall(70, 20));
    const struct {
        int width;
        int height;
    } sizes[] = {{79, 30}, {120, 22}, {40, 10}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        session_->resize(size.width, size.height);
        // Broken at blanks onto the rows below, on 40 columns onto three.
        ASSERT_TRUE(waitForTooSmall(size.width, size.height));
    }
    // The screen fits: the main window; smaller again: the notice, and Esc leaves.
    session_->resize(80, 23);
    ASSERT_TRUE(waitFor(kMainCaption));
    session_->resize(70, 20);
    ASSERT_TRUE(waitForTooSmall(70, 20));
    session_->sendKeys({"Escape"});
    expectTerminalGivenBack(0);
}

TEST_F(TerminalProgramSizes, AnEscBeforeAResizeToASizeThatFitsStillLeaves) {
    // The Esc waits for the rest of a sequence (a second here, so that the resize surely
    // comes within the wait); it is still the Esc typed at the notice.
    start({"sh", "-c", "ESCDELAY=1000 " + kProgram + "; echo \"Program status $?\"; read line"},
          "xterm-256color", 80, 22);
    ASSERT_TRUE(waitForTooSmall(80, 22));
    session_->sendKeys({"Escape"});
    session_->resize(80, 25);
    ASSERT_TRUE(waitFor("Program status 0"));
}

TEST_F(TerminalProgramSizes, KeysWhileTooSmallAreDroppedNotKeptForLater) {
    folder_.file("readme.txt", 10);
    start();
    session_->sendKeys({"Tab", "Down"});
    session_->resize(79, 25);
    ASSERT_TRUE(waitForTooSmall(79, 25));
    // Each of these would open a box or a window on a screen that fits.
    session_->sendKeys({"M-d", "M-f", "Enter", "F10"});
    session_->sendText("q");
    session_->resize(80, 25);
    ASSERT_TRUE(waitFor(kMainCaption));
    const StyledScreen screen = settledScreen();
    expectBackground(screen, {withShadow(layout::kMain)});
    for (const char* text : {"Delete file?", "File information", "README.TXT", "How to copy"}) {
        EXPECT_FALSE(findText(screen, text).has_value()) << text;
    }
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramSizes, TheFocusShowsOnAnEmptyListTheDriveListAndTheHelpList) {
    start();  // an empty folder: the file list has no entry
    const Rect fileList = layout::kFileList;
    EXPECT_EQ(coloursAt(settledScreen(), fileList.left, fileList.top).back, kListColours.back);
    struct Step {
        std::vector<std::string> keys;
        std::string what;
        int x;
        int y;
        DosColours colours;
    };
    // Drive1's line is at (43, 7), its drop-down mark at (61, 7).
    const std::vector<Step> steps = {
        {{"Tab"}, "the empty file list's mark", fileList.left, fileList.top, kHighlight},
        {{"Tab"}, "the drive list's line", 43, 7, kHighlight},
        {{}, "the drive list's line end", 60, 7, kHighlight},
        {{}, "the drive list's mark", 61, 7, DosColours{1, 7}},
        {{}, "the file list without the focus", fileList.left, fileList.top, kListColours},
        {{"Tab"}, "the drive list without the focus", 43, 7, kListColours},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        session_->sendKeys(step.keys);
        ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
            // Of a blank cell only the background counts.
            return coloursAt(session_->styledScreen(), step.x, step.y).back == step.colours.back;
        })) << coloursAt(session_->styledScreen(), step.x, step.y)
            << "\n"
            << session_->screenText();
    }
    // The Help window's list has the focus and no current entry: the mark on its first row.
    session_->sendKeys({"F10", "Enter", "Enter"});
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    const StyledScreen help = settledScreen();
    EXPECT_EQ(coloursAt(help, 9, 6).back, kHighlight.back);
    EXPECT_EQ(coloursAt(help, 10, 6).back, kGreyWindow.back);
    EXPECT_EQ(coloursAt(help, 9, 7).back, kGreyWindow.back);
}

TEST_F(TerminalProgramSizes, TypingIntoTheTypeFilterReplacesTheChosenEntry) {
    start();
    // Tab order: Dir1, File1, Drive1, Combo1; its text line is at (18, 5), 43 cells and "▼".
    session_->sendKeys({"Tab", "Tab", "Tab", "F4", "Down", "Enter"});
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return textAt(session_->styledScreen(), 18, 5, 16) == "BAT: Batch files";
    })) << session_->screenText();
    session_->sendText("xyz");
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return textAt(session_->styledScreen(), 18, 5, 43) == "xyz" + std::string(40, ' ');
    })) << session_->screenText();
}

}  // namespace
}  // namespace program_terminal

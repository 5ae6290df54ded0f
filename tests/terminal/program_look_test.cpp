// The program's windows and message boxes on a real 80x25 terminal: where each one appears,
// its caption, frame, interior and shadow colours, the shade around it, and the fixed texts of
// the Help and About windows and the File information box.
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

constexpr DosColours kActiveFrame{1, 15};    // bright white on blue
constexpr DosColours kNoControlBox{1, 14};   // yellow on blue: About and the message boxes
constexpr DosColours kMenu{1, 14};           // yellow on blue
constexpr DosColours kMenuHighlight{4, 14};  // yellow on red
constexpr DosColours kGreyWindow{7, 0};      // main, Help and the message boxes
// A focused list shows its current entry in the highlight colours, yellow on red.
constexpr DosColours kFocusedEntry{4, 14};

const WindowLook kMainLook{
    layout::kMain, "+ + + Orvane Software Tandril + + +", kActiveFrame, kGreyWindow, true, true};

using TerminalProgramLook = TmuxProgramTest;

TEST_F(TerminalProgramLook, MainWindowMenuAndButtons) {
    folder_.file("readme.txt", 10);
    start();
    const StyledScreen screen = settledScreen();
    expectWindow(screen, kMainLook);
    expectBackground(screen, {withShadow(layout::kMain)});
    // The menu bar: the row under the title, "About" in the menu colours.
    const auto about = findText(screen, "About", layout::kMain);
    ASSERT_TRUE(about.has_value());
    EXPECT_EQ(about->second, layout::kMain.top + 1);
    for (int x = layout::kMain.left + 1; x < layout::kMain.left + layout::kMain.width - 1; ++x) {
        expectColours(screen, x, layout::kMain.top + 1, kMenu, "menu bar");
    }
    const Rect buttons{layout::kMain.left, 19, layout::kMain.width, 3};
    expectButtonCaption(screen, "&File info", buttons);
    expectButtonCaption(screen, "&Delete", buttons);
    expectButtonCaption(screen, "E&xit", buttons);
    // The lists and the type filter in their own colours.
    EXPECT_EQ(textAt(screen, 18, 6, 10), "readme.txt");
    EXPECT_EQ(coloursAt(screen, 18, 6), (DosColours{7, 1}));
    const auto filter = findText(screen, " File extensions", layout::kMain);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(*filter, std::make_pair(18, 5));
    EXPECT_EQ(coloursAt(screen, 19, 5), (DosColours{0, 15}));
    const auto usage = findText(screen, "            Usage log", layout::kMain);
    ASSERT_TRUE(usage.has_value());
    EXPECT_EQ(*usage, std::make_pair(17, 18));

    // The drop-down menu: entries yellow on blue, the highlighted one yellow on red.
    session_->sendKeys({"F10", "Enter"});
    ASSERT_TRUE(waitFor("How to copy/move files"));
    const StyledScreen menu = settledScreen();
    const auto first = findText(menu, "How to copy/move files");
    const auto second = findText(menu, "Orvane Software", Rect{0, 4, 80, 21});
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->second, first->second + 1);
    EXPECT_EQ(coloursAt(menu, first->first, first->second), kMenuHighlight);
    EXPECT_EQ(coloursAt(menu, second->first, second->second), kMenu);
    session_->sendKeys({"Escape", "Escape"});
    ASSERT_TRUE(waitForGone("How to copy/move files"));
}

TEST_F(TerminalProgramLook, HelpWindowAndItsThirtyThreeLines) {
    start();
    session_->sendKeys({"F10", "Enter", "Enter"});
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    const StyledScreen screen = settledScreen();
    expectWindow(screen,
                 {layout::kHelp, "How to copy/move files", kActiveFrame, kGreyWindow, true});
    expectBackground(screen, {layout::kMain, withShadow(layout::kHelp)});
    // The main window underneath is inactive: its frame in its own colours.
    expectColours(screen, layout::kMain.left, layout::kMain.top + 5, kGreyWindow, "main frame");
    expectButtonCaption(screen, "&Exit", layout::kHelp);

    // clang-format off
    const std::vector<std::string> lines = {
        "                COPYING/MOVING FILES",
        "",
        "Choose file to be copied from File List Box by double",
        "clicking on file name. Another form will appear on top",
        "with the name of the selected file. To copy or move the",
        "selected file, double click on one of the directories ",
        "in the directories list box. Then click the Copy or Move",
        "button or use one of the short cut keys listed below ",
        "to either copy or move the file to a new destination.",
        "If Move is selected, the file will be moved to a new",
        "directory and deleted from the old directory.",
        "The Copy/Move form will disappear after each operation",
        "and can be recalled countless times to copy or move",
        "other files.",
        "",
        "                 SHORT CUT KEYS",
        "             Opening screen:  Alt E = Exit",
        "",
        "             Copy/Move form:  Alt C = Copy",
        "             Copy/Move form:  Alt M = Move",
        "             Copy/Move form:  Alt E = Exit",
        "",
        "",
        "             GETTING FILE INFORMATION",
        "Click any filename and then click the File Info button.",
        "Information on file size and date and time it was created",
        "will be provided.",
        "",
        "",
        "             DELETING FILES",
        "Click on the file to be deleting and then click the",
        "Delete button. User will be prompted for next action.",
        "Click on Yes to delete file or No to exit function.",
    };
    // clang-format on
    ASSERT_EQ(lines.size(), 33u);
    // The list: rows 6 to 15 from column 9, its text 60 columns beside the scroll bar.
    constexpr int kListLeft = 9;
    constexpr int kListTop = 6;
    constexpr int kRows = 10;
    constexpr int kTextWidth = 60;
    // Down from no selection selects entry 0; each further Down moves one entry, scrolling
    // the list once the selection passes its last row.
    struct View {
        std::vector<std::string> keys;
        int selected;
        int firstShown;
    };
    const std::vector<View> views = {
        {{"Down"}, 0, 0},
        {{"NPage"}, 9, 0},
        {std::vector<std::string>(10, "Down"), 19, 10},
        {std::vector<std::string>(3, "Down"), 22, 13},
        {{"End"}, 32, 23},
        {{"PPage"}, 23, 23},
        {{"Home"}, 0, 0},
    };
    int shown = 0;
    for (const View& view : views) {
        SCOPED_TRACE("selected " + std::to_string(view.selected));
        session_->sendKeys(view.keys);
        const std::string selected = lines[static_cast<std::size_t>(view.selected)];
        // Wait until the selection is drawn where this view puts it.
        const int selectedRow = kListTop + view.selected - view.firstShown;
        ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
            const StyledScreen s = session_->styledScreen();
            return coloursAt(s, kListLeft, selectedRow).back == kFocusedEntry.back;
        })) << session_->screenText();
        const StyledScreen s = settledScreen();
        for (int row = 0; row < kRows; ++row) {
            const std::size_t entry = static_cast<std::size_t>(view.firstShown + row);
            std::string expected = lines[entry];
            expected.resize(kTextWidth, ' ');
            EXPECT_EQ(textAt(s, kListLeft, kListTop + row, kTextWidth), expected)
                << "entry " << entry;
            const DosColours colours = kListTop + row == selectedRow ? kFocusedEntry : kGreyWindow;
            expectColours(s, kListLeft + 1, kListTop + row, colours,
                          "entry " + std::to_string(entry));
        }
        shown = std::max(shown, view.firstShown + kRows);
    }
    EXPECT_EQ(shown, 33);

    session_->sendKeys({"M-e"});
    ASSERT_TRUE(waitForGone("COPYING/MOVING FILES"));
    expectWindow(settledScreen(), kMainLook);
}

TEST_F(TerminalProgramLook, AboutWindowVerseContactsAndCross) {
    folder_.file("readme.txt", 10);
    start();
    session_->sendKeys({"F10", "Enter", "Down", "Enter"});
    ASSERT_TRUE(waitFor("About Orvane Software"));
    const StyledScreen screen = settledScreen();
    constexpr DosColours kRed{4, 15};
    expectWindow(screen, {layout::kAbout, "About Orvane Software", kNoControlBox, kRed, false});
    expectBackground(screen, {layout::kMain, withShadow(layout::kAbout)});
    expectButtonCaption(screen, "&Exit", layout::kAbout);

    // The interior starts at column 12, row 4.
    constexpr int kLeft = 12;
    constexpr int kTop = 4;
    // The verse: Label4, four rows of 26 columns from interior row 1, column 19, in yellow.
    // clang-format off
    const std::vector<std::string> verse = {
        "For God so loved the world",
        "that he gave his only Son.",
        "          John 3:16       ",
        "                          ",
    };
    // clang-format on
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(textAt(screen, kLeft + 19, kTop + 1 + i, 26), verse[static_cast<std::size_t>(i)]);
        expectColours(screen, kLeft + 19, kTop + 1 + i, DosColours{4, 14}, "verse");
    }
    // The contact block: Label3, eleven rows of 26 columns from interior row 5, column 20;
    // an empty first line, the maker, two address lines, an empty line, five services.
    // clang-format off
    const std::vector<std::string> contacts = {
        "",
        "Orvane Software",
        "12 Example Lane",
        "Sampleton EX1 2AB",
        "",
        "Mail: orvane@example.com",
        "Web: www.example.org",
        "Chat: orvane@example.org",
        "Forum: forum.example.com",
        "Files: files.example.org",
        "",
    };
    // clang-format on
    for (int i = 0; i < 11; ++i) {
        std::string expected = contacts[static_cast<std::size_t>(i)];
        expected.resize(26, ' ');
        EXPECT_EQ(textAt(screen, kLeft + 20, kTop + 5 + i, 26), expected) << "line " << i;
        expectColours(screen, kLeft + 20, kTop + 5 + i, kRed, "contact line " + std::to_string(i));
    }
    // The cross in light magenta: the upright rows 2 to 12, columns 8 to 10; the crossbar
    // row 3, columns 3 to 15. Around it the window's red.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 19; ++x) {
            const bool upright = y >= 2 && y <= 12 && x >= 8 && x <= 10;
            const bool crossbar = y == 3 && x >= 3 && x <= 15;
            EXPECT_EQ(coloursAt(screen, kLeft + x, kTop + y).back, upright || crossbar ? 13 : 4)
                << "interior " << x << "," << y;
            EXPECT_EQ(screen.at(kLeft + x, kTop + y).text, " ");
        }
    }

    // No control box: neither Ctrl+F4 nor Esc closes the window; its Exit does. Had either
    // closed it, the Tab and Down after them would have selected the main window's first file.
    session_->sendKeys({"C-F4", "Escape", "Tab", "Down", "M-e"});
    ASSERT_TRUE(waitForGone("About Orvane Software"));
    const StyledScreen after = settledScreen();
    expectWindow(after, kMainLook);
    EXPECT_EQ(textAt(after, 18, 6, 10), "readme.txt");
    EXPECT_EQ(coloursAt(after, 18, 6), (DosColours{7, 1})) << "no file was selected";
}

TEST_F(TerminalProgramLook, CopyMoveWindowAndTheCopyErrorBox) {
    folder_.file("readme.txt", 10);
    start();
    // File1 has the focus after one Tab; Enter on its entry is the double-click.
    session_->sendKeys({"Tab"});
    session_->sendText("r");
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitFor("Copy  Move  Exit"));
    const StyledScreen screen = settledScreen();
    expectWindow(screen, {layout::kCopyMove, "", kActiveFrame, DosColours{4, 1}, true});
    expectBackground(screen, {layout::kMain, withShadow(layout::kCopyMove)});
    expectColours(screen, layout::kMain.left, layout::kMain.top + 5, kGreyWindow, "main frame");
    // Label1 at interior row 1, column 2: the file name in yellow on red.
    EXPECT_EQ(textAt(screen, 31, 5, 18), "readme.txt        ");
    EXPECT_EQ(coloursAt(screen, 31, 5), (DosColours{4, 14}));
    for (const char* caption : {"&Copy", "&Move", "&Exit"}) {
        expectButtonCaption(screen, caption, layout::kCopyMove);
    }

    // Copy into the file's own directory fails on the source side.
    session_->sendKeys({"M-c"});
    const std::string text = "Error 70 occurred on the source drive or path.";
    ASSERT_TRUE(waitFor(text));
    const StyledScreen box = settledScreen();
    const Rect boxRect{14, 9, 52, 7};
    expectWindow(box, {boxRect, "", kNoControlBox, kGreyWindow, false});
    expectBackground(box, {layout::kMain, withShadow(boxRect)});
    EXPECT_EQ(textAt(box, 17, 11, static_cast<int>(text.size())), text);
    expectButtonCaption(box, "OK", boxRect);
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitForGone(text));
    expectWindow(settledScreen(), kMainLook);
}

TEST_F(TerminalProgramLook, DeleteBox) {
    folder_.file("readme.txt", 10);
    start();
    session_->sendKeys({"Tab"});
    session_->sendText("r");
    session_->sendKeys({"M-d"});
    ASSERT_TRUE(waitFor("Delete file?"));
    const StyledScreen box = settledScreen();
    const Rect boxRect{26, 9, 28, 7};
    expectWindow(box, {boxRect, "Delete file?", kNoControlBox, kGreyWindow, false});
    expectBackground(box, {layout::kMain, withShadow(boxRect)});
    EXPECT_EQ(textAt(box, 29, 11, 10), "README.TXT");
    expectButtonCaption(box, "&Yes", boxRect);
    expectButtonCaption(box, "&No", boxRect);
    session_->sendText("n");
    ASSERT_TRUE(waitForGone("Delete file?"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "readme.txt"));
}

// The box of a file of known size and time, row by row, for an afternoon and a midnight time.
TEST_F(TerminalProgramLook, FileInformationBoxByteForByte) {
    folder_.file("readme.txt", 1234, utc(1994, 5, 3, 14, 7));
    folder_.file("a", 0, utc(2000, 1, 1, 0, 5));
    folder_.file("command.com", 54645, utc(1993, 9, 30, 6, 20));
    start();
    struct Case {
        std::string letter;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"r", "║ readme.txt       1234 05-03-94 02:07p ║"},
        {"a", "║ a                   0 01-01-00 12:05a ║"},
        {"c", "║ command.com     54645 09-30-93 06:20a ║"},
    };
    session_->sendKeys({"Tab"});
    const Rect boxRect{16, 7, 47, 11};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_->sendText(c.letter);
        session_->sendKeys({"M-f"});
        ASSERT_TRUE(waitFor("File information"));
        const StyledScreen box = settledScreen();
        // clang-format off
        const std::vector<std::string> rows = {
            "╔═══════════════════════════════════════╗",
            "║     FILE         SIZE   DATE    TIME  ║",
            "╟───────────────────────────────────────╢",
            c.line,
            "╚═══════════════════════════════════════╝",
        };
        // clang-format on
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(textAt(box, 19, 9 + i, 41), rows[static_cast<std::size_t>(i)]);
            // Nothing else on the row: the interior blank on both sides.
            EXPECT_EQ(textAt(box, 17, 9 + i, 2), "  ");
            EXPECT_EQ(textAt(box, 60, 9 + i, 2), "  ");
        }
        expectWindow(box, {boxRect, "File information", kNoControlBox, kGreyWindow, false});
        expectBackground(box, {layout::kMain, withShadow(boxRect)});
        expectButtonCaption(box, "OK", boxRect);
        session_->sendKeys({"Enter"});
        ASSERT_TRUE(waitForGone("File information"));
        // The File info button has the focus now: back to the file list.
        session_->sendKeys({"BTab", "BTab", "BTab", "BTab"});
    }
}

}  // namespace
}  // namespace program_terminal

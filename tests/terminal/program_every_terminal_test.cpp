// What the user sees in each terminal of the README's table: access keys and the focus seen
// without the VGA palette, the cursor on the focus where it cannot be hidden, the shadow and
// the open menu's title without colours, an empty drop-down that is seen and closes as any
// other, one Esc out of a menu, windows centred again after a resize, no frame left behind
// without an alternate screen, names shown in capitals.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

const std::string kCaption = "+ + + Orvane Software Tandril + + +";
const std::string kMenuEntry = "How to copy/move files";
constexpr DosColours kHighlight{4, 14};
// Cells on 80x25: the type filter's caret (at the start of its text), the buttons' row and
// their access letters.
constexpr int kFilterCaretX = 18;
constexpr int kFilterRow = 5;
constexpr int kButtonRow = 20;
struct AccessLetter {
    const char* letter;
    int x;
};
constexpr AccessLetter kAccessLetters[] = {{"F", 18}, {"D", 36}, {"x", 55}};
// The usage log's line and the row its drop-down opens on, on 80x25.
constexpr int kUsageRow = 18;
constexpr int kUsageLeft = 17;
constexpr int kUsageWidth = 45;

class TerminalEveryTerminal : public TmuxProgramTest {
  protected:
    /// Waits until every cell of `width` from (x, y) has the background `back` (or, with
    /// `has` false, until none has).
    bool rowBack(int x, int y, int width, int back, bool has = true) {
        return session_->waitForScreen([&](const std::vector<std::string>&) {
            const StyledScreen screen = settledScreen();
            for (int i = 0; i < width; ++i) {
                if ((coloursAt(screen, x + i, y).back == back) != has) {
                    return false;
                }
            }
            return true;
        });
    }
    /// The cursor's cell and whether it is shown, as tmux has it: "x,y shown".
    std::string cursor() { return session_->format("#{cursor_x},#{cursor_y} #{cursor_flag}"); }
    /// Waits until the cursor is shown at (x, y).
    bool cursorAt(int x, int y) {
        const std::string expected = std::to_string(x) + "," + std::to_string(y) + " 1";
        return session_->waitForScreen(
            [&](const std::vector<std::string>&) { return cursor() == expected; });
    }
    /// Expects the program to end with exit code 0.
    void expectExit() {
        const auto exit = session_->waitForExit();
        ASSERT_TRUE(exit.has_value()) << session_->screenText();
        EXPECT_EQ(exit->status, 0);
    }
};

TEST_F(TerminalEveryTerminal, AccessKeysAndTheFocusAreSeenOnEightColours) {
    // xterm underlines them; the Linux console cannot underline coloured text, so it shows
    // the access keys reversed and its cursor on the focus.
    for (const std::string term : {"xterm", "linux"}) {
        SCOPED_TRACE(term);
        start({}, term);
        session_->sendKeys({"Tab", "Tab", "Tab"});  // the type filter
        if (term == "linux") {
            ASSERT_TRUE(cursorAt(kFilterCaretX, kFilterRow)) << cursor();
        } else {
            ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
                return settledScreen().at(kFilterCaretX, kFilterRow).underline;
            })) << session_->screenText();
        }
        const StyledScreen screen = settledScreen();
        for (const AccessLetter& access : kAccessLetters) {
            SCOPED_TRACE(access.letter);
            const auto& cell = screen.at(access.x, kButtonRow);
            EXPECT_EQ(cell.text, access.letter);
            // Readable: black on the buttons' grey, not white on it, and not bold (which
            // xterm shows as dark grey).
            EXPECT_EQ(coloursAt(screen, access.x, kButtonRow), (DosColours{7, 0}));
            EXPECT_FALSE(cell.bold);
            EXPECT_EQ(term == "xterm" ? cell.underline : cell.reverse, true);
            // The caption's other letters have neither.
            EXPECT_FALSE(screen.at(access.x + 1, kButtonRow).underline);
            EXPECT_FALSE(screen.at(access.x + 1, kButtonRow).reverse);
        }
        // The caret is not in the window's grey beside it: the field's own colours differ.
        EXPECT_NE(coloursAt(screen, kFilterCaretX + 1, kFilterRow).back, 7);
        session_.reset();
    }
    // With the VGA palette neither the underline nor the cursor is needed.
    start();
    session_->sendKeys({"Tab", "Tab", "Tab"});
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return coloursAt(settledScreen(), kFilterCaretX, kFilterRow).back == 15;
    })) << session_->screenText();
    const StyledScreen vga = settledScreen();
    EXPECT_FALSE(vga.at(kFilterCaretX, kFilterRow).underline);
    EXPECT_FALSE(vga.at(kAccessLetters[0].x, kButtonRow).underline);
    EXPECT_EQ(coloursAt(vga, kAccessLetters[0].x, kButtonRow), (DosColours{7, 15}));
    EXPECT_EQ(cursor().substr(cursor().size() - 1), "0");
}

TEST_F(TerminalEveryTerminal, WhereTheCursorCannotBeHiddenItRestsOnTheFocus) {
    // A vt100 cannot hide its cursor: it follows the focus through the type filter, the usage
    // log and a button, and both combo boxes underline their caret.
    start({}, "vt100");
    const struct {
        const char* what;
        int x, y;
        bool underlined;
    } stops[] = {
        {"type filter", kFilterCaretX, kFilterRow, true},
        {"usage log", kUsageLeft, kUsageRow, true},
        {"File info", kAccessLetters[0].x, kButtonRow, false},
    };
    session_->sendKeys({"Tab", "Tab"});
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        session_->sendKeys({"Tab"});
        ASSERT_TRUE(cursorAt(stop.x, stop.y)) << cursor() << "\n" << session_->screenText();
        if (stop.underlined) {
            EXPECT_TRUE(settledScreen().at(stop.x, stop.y).underline);
        }
    }
    // The file list, empty: the cursor on the first cell of its top row, its focus mark.
    session_->sendKeys({"Tab", "Tab", "Tab", "Tab"});
    ASSERT_TRUE(cursorAt(layout::kFileList.left, layout::kFileList.top)) << cursor();
}

TEST_F(TerminalEveryTerminal, WithoutColoursTheShadowIsNotBoldAndTheOpenMenuTitleIsMarked) {
    start({}, "vt100");
    const Rect shadowed = withShadow(layout::kMain);
    const StyledScreen screen = settledScreen();
    // The caption, bright white, is bold; the shade under the shadow, dark grey, is not made
    // brighter than the shade beside it.
    const auto caption = findText(screen, kCaption);
    ASSERT_TRUE(caption.has_value()) << session_->screenText();
    EXPECT_TRUE(screen.at(caption->first, caption->second).bold);
    const int right = layout::kMain.left + layout::kMain.width;
    const int bottom = layout::kMain.top + layout::kMain.height;
    for (const auto& [x, y] :
         {std::pair{right, layout::kMain.top + 1}, std::pair{right + 1, 10},
          std::pair{layout::kMain.left + 2, bottom}, std::pair{right + 1, bottom}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ASSERT_TRUE(shadowed.contains(x, y));
        EXPECT_EQ(screen.at(x, y).text, screen.at(shadowed.left - 1, y).text);
        EXPECT_FALSE(screen.at(x, y).bold);
        EXPECT_FALSE(screen.at(shadowed.left - 1, y).bold);
    }
    // The menu bar and its lit title are both reversed: the title is underlined, highlighted
    // and with its menu open.
    const auto about = findText(screen, "About");
    ASSERT_TRUE(about.has_value());
    EXPECT_FALSE(screen.at(about->first, about->second).underline);
    session_->sendKeys({"F10"});
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return settledScreen().at(about->first, about->second).underline;
    })) << session_->screenText();
    session_->sendKeys({"Down"});
    ASSERT_TRUE(waitFor(kMenuEntry));
    const StyledScreen open = settledScreen();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(open.at(about->first + i, about->second).underline) << i;
    }
    const auto entry = findText(open, kMenuEntry);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(open.at(entry->first, entry->second).underline);
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitForGone(kMenuEntry));
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return !settledScreen().at(about->first, about->second).underline;
    })) << session_->screenText();
}

TEST_F(TerminalEveryTerminal, AnEmptyDropDownIsSeenAndClosesAsAnyOther) {
    // By the keys: Tab to the empty usage log, Alt+Down; the one row under it is in the
    // highlight colours, and Alt+X closes it and ends the program.
    start();
    session_->sendKeys({"Tab", "Tab", "Tab", "Tab", "M-Down"});
    ASSERT_TRUE(rowBack(kUsageLeft, kUsageRow + 1, kUsageWidth, kHighlight.back))
        << session_->screenText();
    const StyledScreen open = settledScreen();
    EXPECT_EQ(coloursAt(open, kUsageLeft, kUsageRow + 2).back, 7) << "one row only";
    EXPECT_EQ(coloursAt(open, kUsageLeft, kUsageRow).back, 7) << "the log's own line";
    session_->sendKeys({"M-x"});
    expectExit();
    session_.reset();

    // By the mouse: a click on "Usage log" opens it; a click on Exit closes it and acts.
    start();
    clickText("Usage log");
    ASSERT_TRUE(rowBack(kUsageLeft, kUsageRow + 1, kUsageWidth, kHighlight.back))
        << session_->screenText();
    clickText("Exit");
    expectExit();
}

TEST_F(TerminalEveryTerminal, OneEscLeavesTheMenuAndTheNextClickActs) {
    folder_.file("notes.txt", 5);
    start();
    session_->sendKeys({"Tab", "Down"});
    ASSERT_TRUE(waitFor("notes.txt"));
    const auto about = findText(settledScreen(), "About");
    ASSERT_TRUE(about.has_value());
    const auto aboutUnlit = [&] {
        return rowBack(about->first, about->second, 5, kHighlight.back, false);
    };
    // Opened by the mouse: one Esc, and the title is no longer lit; a click on File info
    // shows its box.
    clickText("About");
    ASSERT_TRUE(waitFor(kMenuEntry));
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitForGone(kMenuEntry));
    EXPECT_TRUE(aboutUnlit()) << session_->screenText();
    clickText("File info");
    ASSERT_TRUE(waitFor("SIZE"));
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitForGone("SIZE"));
    // Opened by the keys: one Esc, and Alt+F is the window's again.
    session_->sendKeys({"F10", "Down"});
    ASSERT_TRUE(waitFor(kMenuEntry));
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitForGone(kMenuEntry));
    EXPECT_TRUE(aboutUnlit()) << session_->screenText();
    session_->sendKeys({"M-f"});
    ASSERT_TRUE(waitFor("SIZE"));
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitForGone("SIZE"));
    // Open, a click outside it leaves it and acts.
    clickText("About");
    ASSERT_TRUE(waitFor(kMenuEntry));
    clickText("File info");
    ASSERT_TRUE(waitFor("SIZE"));
    EXPECT_EQ(session_->screenText().find(kMenuEntry), std::string::npos);
}

TEST_F(TerminalEveryTerminal, AResizeCentresEveryOpenWindowAgain) {
    folder_.file("readme.txt", 1);
    start({}, "xterm-256color", 80, 24);
    session_->sendKeys({"Tab", "Down", "M-d"});
    ASSERT_TRUE(waitFor("Delete file?"));
    // On 80x24 the main window is at column 14, row 1; on 100x40 both it and the box are
    // centred (51x21 and 28x7).
    ASSERT_TRUE(findText(settledScreen(), kCaption, Rect{14, 1, 51, 1}).has_value());
    session_->resize(100, 40);
    const Rect main{(100 - 51) / 2, (40 - 21) / 2, 51, 21};
    const Rect box{(100 - 28) / 2, (40 - 7) / 2, 28, 7};
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        const StyledScreen screen = settledScreen();
        return findText(screen, kCaption, Rect{main.left, main.top, main.width, 1}) &&
               findText(screen, "Delete file?", Rect{box.left, box.top, box.width, 1});
    })) << session_->screenText();
    const StyledScreen open = settledScreen();
    expectWindow(open, {box, "Delete file?", {1, 14}, {7, 0}, false, false});
    EXPECT_TRUE(findText(open, "README.TXT", box).has_value()) << session_->screenText();
    // No answers the box; the main window keeps its focus (on Delete, which Alt+D pressed)
    // and its file list the file it had.
    session_->sendText("n");
    ASSERT_TRUE(waitForGone("Delete file?"));
    const StyledScreen after = settledScreen();
    expectWindow(after, {main, kCaption, {1, 15}, {7, 0}, true, true});
    expectBackground(after, {withShadow(main)});
    const auto file = findText(after, "readme.txt", main);
    ASSERT_TRUE(file.has_value()) << session_->screenText();
    EXPECT_EQ(coloursAt(after, file->first, file->second), (DosColours{1, 7}));
    EXPECT_TRUE(findText(after, "►Delete◄", main).has_value()) << session_->screenText();
}

TEST_F(TerminalEveryTerminal, NoFrameIsLeftWhereThereIsNoAlternateScreen) {
    for (const std::string term : {"linux", "vt100"}) {
        SCOPED_TRACE(term);
        // No GPM mouse in a tmux pane: ncurses is told so, since the GPM library it would
        // load for the Linux console leaves an allocation behind that the sanitizer build
        // reports at the end.
        start({"sh", "-c",
               "NCURSES_GPM_TERMS= " + kProgram + "; echo \"Program status $?\"; read line"},
              term);
        ASSERT_TRUE(waitFor(kCaption));
        session_->sendKeys({"M-x"});
        ASSERT_TRUE(waitFor("Program status 0"));
        const std::string screen = session_->screenText();
        EXPECT_EQ(screen.find("Orvane"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("About"), std::string::npos) << screen;
        session_.reset();
    }
}

TEST_F(TerminalEveryTerminal, NamesInCapitalsHaveNoLineDrawingCharacters) {
    folder_.file("bâton.txt", 1);
    folder_.file("crème.txt", 2);
    folder_.file("crème brûlée.txt", 3);
    folder_.folder("DEST");
    start();
    // The long name's alias: its accented letters as plain capitals.
    EXPECT_TRUE(findText(settledScreen(), "CREMEB~1.TXT", layout::kFileList).has_value())
        << session_->screenText();
    // A copy of crème.txt is logged in capitals.
    session_->sendKeys({"Tab"});
    session_->sendText("c");
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitFor("Move"));
    session_->sendKeys({"Down", "Enter"});
    ASSERT_TRUE(waitFor("▼DEST"));
    session_->sendKeys({"M-c"});
    ASSERT_TRUE(waitForGone("Move"));
    ASSERT_TRUE(std::filesystem::exists(folder_.path() / "DEST" / "crème.txt"));
    session_->sendKeys({"Tab", "Tab", "Tab", "F4"});
    ASSERT_TRUE(waitFor("copied to"));
    EXPECT_NE(session_->screenText().find("CREME.TXT copied to"), std::string::npos)
        << session_->screenText();
    session_->sendKeys({"Escape", "BTab", "BTab", "BTab"});
    // The Delete box asks about bâton.txt in capitals; No keeps it.
    session_->sendText("b");
    session_->sendKeys({"M-d"});
    ASSERT_TRUE(waitFor("Delete file?"));
    EXPECT_NE(session_->screenText().find("BATON.TXT"), std::string::npos)
        << session_->screenText();
    session_->sendText("n");
    ASSERT_TRUE(waitForGone("Delete file?"));
}

}  // namespace
}  // namespace program_terminal

// Journeys through the main window with the keyboard alone, on a real terminal: the lists, the
// directory tree, the type filter, the drive list, Delete, Help and About, and Exit.
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

constexpr DosColours kFocusedEntry{4, 14};

class TerminalProgramKeys : public TmuxProgramTest {
  protected:
    /// The names the file list shows, top to bottom.
    std::vector<std::string> fileListNames(const StyledScreen& screen) {
        std::vector<std::string> names;
        for (int y = layout::kFileList.top; y < layout::kFileList.top + layout::kFileList.height;
             ++y) {
            std::string name =
                textAt(screen, layout::kFileList.left, y, layout::kFileList.width - 1);
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) {
                names.push_back(name);
            }
        }
        return names;
    }
    /// Waits until the file list shows exactly `names`.
    void expectFileList(const std::vector<std::string>& names) {
        const bool shown = session_->waitForScreen([&](const std::vector<std::string>&) {
            return fileListNames(session_->styledScreen()) == names;
        });
        EXPECT_TRUE(shown) << session_->screenText();
    }
    /// Waits until the entry in the highlight colours within `area` is `text` (rest blank),
    /// with or without regard to case.
    void expectCurrentEntry(const Rect& area, const std::string& text, bool ignoreCase = false) {
        const auto folded = [ignoreCase](std::string value) {
            if (ignoreCase) {
                for (char& c : value) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
            }
            return value;
        };
        std::string seen;
        const bool shown = session_->waitForScreen([&](const std::vector<std::string>&) {
            const StyledScreen screen = session_->styledScreen();
            for (int y = area.top; y < area.top + area.height; ++y) {
                if (coloursAt(screen, area.left, y).back == kFocusedEntry.back) {
                    seen = textAt(screen, area.left, y, area.width - 1);
                    seen.erase(seen.find_last_not_of(' ') + 1);
                    return folded(seen) == folded(text);
                }
            }
            seen.clear();
            return false;
        });
        EXPECT_TRUE(shown) << "current entry \"" << seen << "\", not \"" << text << "\"\n"
                           << session_->screenText();
    }
};

TEST_F(TerminalProgramKeys, FileListArrowsPagesEndsAndLetters) {
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) {
        const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".txt";
        folder_.file(name, 1);
        names.push_back(name);
    }
    folder_.file("notes.doc", 1);
    folder_.file("zeta.bat", 1);
    start();
    session_->sendKeys({"Tab"});  // Dir1 has the focus first, File1 next
    struct Step {
        std::vector<std::string> keys;
        std::string current;
    };
    const std::vector<Step> steps = {
        // Down from no entry takes the first; a page is the list's 12 rows less one.
        {{"Down"}, "f01.txt"},  {{"Down"}, "f02.txt"},   {{"Up"}, "f01.txt"},
        {{"NPage"}, "f12.txt"}, {{"NPage"}, "zeta.bat"}, {{"PPage"}, "f11.txt"},
        {{"Home"}, "f01.txt"},  {{"End"}, "zeta.bat"},   {{"n"}, "notes.doc"},
        {{"f"}, "f01.txt"},     {{"f"}, "f02.txt"},      {{"z"}, "zeta.bat"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys.front() + " to " + step.current);
        session_->sendKeys(step.keys);
        expectCurrentEntry(layout::kFileList, step.current);
    }
}

TEST_F(TerminalProgramKeys, EnterOpensADirectoryAndTheParentAgain) {
    folder_.file("top.txt", 1);
    folder_.file("docs/letter.doc", 1);
    folder_.folder("sub");
    start();
    expectFileList({"top.txt"});
    // The tree indents each level by one column: the start directory sits as deep as its
    // path, its subdirectories one column further in.
    const auto depth = std::distance(std::next(folder_.path().begin()), folder_.path().end());
    const std::string here(static_cast<std::size_t>(depth), ' ');
    const std::string inside = here + " ";
    // Dir1 has the focus, on the start directory; its subdirectories are below it.
    session_->sendKeys({"Down"});
    expectCurrentEntry(layout::kDirList, inside + "►docs");
    session_->sendKeys({"Enter"});
    expectFileList({"letter.doc"});
    expectCurrentEntry(layout::kDirList, inside + "▼docs");
    session_->sendKeys({"Up"});
    // The directory list spells the start directory in capitals and the same directory
    // reached through the list as the host does: either spelling serves here.
    expectCurrentEntry(layout::kDirList, here + "▼" + folder_.name(), true);
    session_->sendKeys({"Enter"});
    expectFileList({"top.txt"});
    session_->sendKeys({"End"});
    expectCurrentEntry(layout::kDirList, inside + "►sub");
    session_->sendKeys({"Enter"});
    expectFileList({});
}

TEST_F(TerminalProgramKeys, TypeFilterNarrowsTheFileList) {
    for (const char* name : {"a.txt", "b.bat", "c.me", "noext", "e.bak"}) {
        folder_.file(name, 1);
    }
    start();
    expectFileList({"a.txt", "b.bat", "c.me", "e.bak", "noext"});
    // Tab order: Dir1, File1, Drive1, Combo1.
    session_->sendKeys({"Tab", "Tab", "Tab", "M-Down"});
    ASSERT_TRUE(waitFor("BAT: Batch files"));
    {
        // The drop-down lists the entries in the order of the table, below the text line.
        const StyledScreen screen = settledScreen();
        // clang-format off
        const std::vector<std::string> first = {
            "All files",
            "BAT: Batch files",
            "BAK: Backup files",
            "BAS: Basic files",
            "BMP: Bitmap files",
            "COM: Com files",
        };
        // clang-format on
        const auto top = findText(screen, first[0]);
        ASSERT_TRUE(top.has_value()) << session_->screenText();
        EXPECT_GT(top->second, 5);
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(textAt(screen, top->first, top->second + static_cast<int>(i),
                             static_cast<int>(first[i].size())),
                      first[i]);
        }
    }
    struct Choice {
        std::vector<std::string> keys;
        std::vector<std::string> listed;
    };
    const std::vector<Choice> choices = {
        // The drop-down opens on the first entry (All files); Down goes to BAT.
        {{"Down", "Enter"}, {"b.bat"}},
        {{"F4", "Down", "Enter"}, {"e.bak"}},
        {{"F4", "End", "Up", "Up", "Up", "Up", "Enter"}, {"a.txt"}},  // TXT: Text files
        {{"F4", "Home", "Enter"}, {"a.txt", "b.bat", "c.me", "e.bak", "noext"}},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.listed.front());
        session_->sendKeys(choice.keys);
        expectFileList(choice.listed);
        ASSERT_TRUE(waitForGone("BAS: Basic files"));
    }
    // ME:  Read.Me files: row 18, the only entry that starts with its letter.
    session_->sendKeys({"F4", "Home", "m", "Enter"});
    expectFileList({"c.me"});
    // Esc closes the drop-down without a choice.
    session_->sendKeys({"F4"});
    ASSERT_TRUE(waitFor("INI: Initiate files"));
    session_->sendKeys({"Up", "Escape"});
    ASSERT_TRUE(waitForGone("INI: Initiate files"));
    expectFileList({"c.me"});
}

TEST_F(TerminalProgramKeys, DriveListShowsCAndItsDropDownOpensAndCloses) {
    folder_.file("a.txt", 1);
    start();
    const StyledScreen screen = settledScreen();
    // Drive1 at interior row 3, column 28: "C:" and the drop-down mark.
    EXPECT_EQ(textAt(screen, 43, 7, 19), "C:                ▼");
    session_->sendKeys({"Tab", "Tab", "M-Down"});
    // The drop-down opens under the drive list with its one drive, over the directory tree.
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return textAt(session_->styledScreen(), 43, 8, 2) == "C:";
    })) << session_->screenText();
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitFor("▼C:\\"));
    expectFileList({"a.txt"});
    // Choosing the only drive keeps the directory.
    session_->sendKeys({"F4", "Enter"});
    ASSERT_TRUE(waitFor("▼C:\\"));
    expectFileList({"a.txt"});
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramKeys, DeleteNoKeepsTheFileYesDeletesIt) {
    folder_.file("keep.txt", 1);
    folder_.file("old.bak", 1);
    start();
    session_->sendKeys({"Tab"});
    session_->sendText("o");
    expectCurrentEntry(layout::kFileList, "old.bak");
    session_->sendKeys({"M-d"});
    ASSERT_TRUE(waitFor("OLD.BAK"));
    session_->sendText("n");
    ASSERT_TRUE(waitForGone("Delete file?"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "old.bak"));
    expectFileList({"keep.txt", "old.bak"});
    // The Delete button has the focus now; Enter presses it, the box's Enter means Yes.
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitFor("OLD.BAK"));
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitForGone("Delete file?"));
    expectFileList({"keep.txt"});
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "old.bak"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "keep.txt"));
}

TEST_F(TerminalProgramKeys, HelpAndAboutThroughTheMenuAndClosed) {
    start();
    struct Opening {
        std::vector<std::string> keys;
        std::string caption;
        std::vector<std::string> close;
    };
    const std::vector<Opening> openings = {
        {{"F10", "Enter", "Enter"}, "How to copy/move files", {"M-e"}},
        {{"F10", "Enter", "Down", "Enter"}, "About Orvane Software", {"M-e"}},
        // The Help window's control box: Ctrl+F4.
        {{"F10", "Down", "Enter"}, "COPYING/MOVING FILES", {"C-F4"}},
        // Esc leaves the menu without opening anything.
        {{"F10", "Enter", "Escape", "Escape", "F10", "Enter", "Down", "Enter"},
         "About Orvane Software",
         {"Enter"}},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.caption);
        session_->sendKeys(opening.keys);
        ASSERT_TRUE(waitFor(opening.caption));
        session_->sendKeys(opening.close);
        ASSERT_TRUE(waitForGone(opening.caption));
        ASSERT_TRUE(waitForGone("Orvane Software  "));  // the drop-down menu is closed too
    }
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramKeys, ExitEndsWithZeroAndGivesTheTerminalBack) {
    // Exit by its access key, with Alt or as Esc then the letter, and the main window closed
    // through its control box (the last window unloaded). Ctrl+C before them is a key like
    // any other: it ends nothing.
    const std::vector<std::vector<std::string>> ways = {{"M-x"}, {"Escape", "x"}, {"C-F4"}};
    for (const auto& keys : ways) {
        SCOPED_TRACE(keys.front());
        startRecorded();
        ASSERT_TRUE(waitFor("+ + + Orvane Software Tandril + + +"));
        session_->sendKeys({"C-c"});
        session_->sendKeys(keys);
        expectTerminalGivenBack(0);
        session_.reset();
    }
}

}  // namespace
}  // namespace program_terminal

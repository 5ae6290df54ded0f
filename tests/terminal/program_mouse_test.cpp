// Each window's main journey with the mouse alone, on a real terminal that sends SGR mouse
// reports (TERM=xterm-256color).
#include <filesystem>
#include <string>

#include "program_session.h"

namespace program_terminal {
namespace {

using TerminalProgramMouse = TmuxProgramTest;

TEST_F(TerminalProgramMouse, FileInfoDeleteNoAndExit) {
    folder_.file("other.txt", 5);
    folder_.file("readme.txt", 1234, utc(1994, 5, 3, 14, 7));
    start();
    EXPECT_EQ(session_->format("#{mouse_sgr_flag}"), "1");

    // A click on a file selects it (the list takes the focus and shows it highlighted).
    clickText("readme.txt", layout::kFileList);
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>&) {
        return coloursAt(session_->styledScreen(), 18, 7).back == 4;
    })) << session_->screenText();

    clickText("File info", layout::kMain);
    ASSERT_TRUE(waitFor("║ readme.txt       1234 05-03-94 02:07p ║"));
    clickText("OK");
    ASSERT_TRUE(waitForGone("File information"));

    clickText("Delete", layout::kMain);
    ASSERT_TRUE(waitFor("README.TXT"));
    clickText("No");
    ASSERT_TRUE(waitForGone("Delete file?"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "readme.txt"));
    EXPECT_TRUE(findText(settledScreen(), "readme.txt", layout::kFileList).has_value());

    clickText("Exit", Rect{layout::kMain.left, 19, layout::kMain.width, 3});
    const auto exit = session_->waitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(exit->signal, 0);
}

TEST_F(TerminalProgramMouse, AboutMenuEntriesOpenHelpAndAbout) {
    start();
    const Rect menuBar{layout::kMain.left, layout::kMain.top + 1, layout::kMain.width, 1};
    const Rect dropDown{layout::kMain.left, layout::kMain.top + 2, 30, 4};
    const Rect mainButtons{layout::kMain.left, 19, layout::kMain.width, 3};

    clickText("About", menuBar);
    ASSERT_TRUE(waitFor("How to copy/move files"));
    clickText("How to copy/move files", dropDown);
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    // While Help is shown, a click on the main window's Exit (still in sight below it) is
    // ignored; the click on Help's own Exit, which comes after it, closes Help.
    clickText("Exit", mainButtons);
    clickText("Exit", layout::kHelp);
    ASSERT_TRUE(waitForGone("COPYING/MOVING FILES"));
    EXPECT_FALSE(session_->exitStatus().has_value());

    // The control box of the Help window closes it too.
    clickText("About", menuBar);
    ASSERT_TRUE(waitFor("How to copy/move files"));
    clickText("How to copy/move files", dropDown);
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    clickText("[■]", layout::kHelp);
    ASSERT_TRUE(waitForGone("COPYING/MOVING FILES"));

    clickText("About", menuBar);
    ASSERT_TRUE(waitFor("How to copy/move files"));
    clickText("Orvane Software", dropDown);
    ASSERT_TRUE(waitFor("About Orvane Software"));
    clickText("Exit", layout::kAbout);
    ASSERT_TRUE(waitForGone("About Orvane Software"));

    clickText("Exit", mainButtons);
    const auto exit = session_->waitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
}

TEST_F(TerminalProgramMouse, DoubleClickOpensADirectoryAndTheWheelScrollsHelp) {
    folder_.file("top.txt", 1);
    folder_.file("docs/letter.doc", 1);
    start();
    ASSERT_TRUE(findText(settledScreen(), "top.txt", layout::kFileList).has_value());
    const auto docs = findText(settledScreen(), "►docs", layout::kDirList);
    ASSERT_TRUE(docs.has_value()) << session_->screenText();
    const std::string at = std::to_string(docs->first + 2) + ";" + std::to_string(docs->second + 1);
    const std::string press = "\x1b[<0;" + at + "M";
    const std::string release = "\x1b[<0;" + at + "m";
    session_->sendBytes(press + release + press + release);
    ASSERT_TRUE(waitFor("letter.doc"));
    EXPECT_FALSE(findText(settledScreen(), "top.txt", layout::kFileList).has_value());
    EXPECT_TRUE(findText(settledScreen(), "▼docs", layout::kDirList).has_value());

    // The wheel over Help's list moves its view down and back up.
    clickText("About", Rect{layout::kMain.left, layout::kMain.top + 1, layout::kMain.width, 1});
    ASSERT_TRUE(waitFor("How to copy/move files"));
    clickText("How to copy/move files", Rect{layout::kMain.left, layout::kMain.top + 2, 30, 4});
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    const std::string overList = "30;10M";
    for (int i = 0; i < 3; ++i) {
        session_->sendBytes("\x1b[<65;" + overList);
    }
    ASSERT_TRUE(waitForGone("COPYING/MOVING FILES"));
    for (int i = 0; i < 20; ++i) {
        session_->sendBytes("\x1b[<64;" + overList);
    }
    ASSERT_TRUE(waitFor("COPYING/MOVING FILES"));
    EXPECT_EQ(findText(settledScreen(), "COPYING/MOVING FILES")->second, 6);
}

}  // namespace
}  // namespace program_terminal

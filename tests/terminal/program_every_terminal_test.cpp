// What the user sees in each terminal of the README's table: names shown in capitals.
#include <filesystem>
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

const std::string kCaption = "+ + + Orvane Software Tandril + + +";

class TerminalEveryTerminal : public ProgramTest {};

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

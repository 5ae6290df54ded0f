// The program in the terminals users have: a dumb terminal refused, the C locale's frames,
// the keys of the Linux console, a vt100 and rxvt, a key sequence split by a slow link, Esc
// then a letter only within its second, Esc in the boxes, Ctrl+Z and fg, SIGQUIT, and Meta
// asked to send Esc while the program runs.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

const std::string kCaption = "+ + + Orvane Software Tandril + + +";
constexpr DosColours kFocusedEntry{4, 14};

class TerminalProgramTerminals : public TmuxProgramTest {
  protected:
    void SetUp() override {
        TmuxProgramTest::SetUp();
        folder_.file("alpha.txt", 10);
        folder_.file("beta.txt", 20);
    }
    /// Starts the program under `env` with these settings and waits for the main window.
    void startWith(const std::vector<std::string>& settings, const std::string& term) {
        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.push_back(kProgram);
        start(argv, term);
        ASSERT_TRUE(waitFor(kCaption));
    }
    /// Waits until the file list's entry `row` shows the focus colours (or, with `focused`
    /// false, until it does not).
    bool fileListFocusedOn(int row, bool focused = true) {
        return session_->waitForScreen([&](const std::vector<std::string>&) {
            const StyledScreen screen = settledScreen();
            return (coloursAt(screen, layout::kFileList.left, layout::kFileList.top + row).back ==
                    kFocusedEntry.back) == focused;
        });
    }
    /// Tab from the directory list to the file list, and Down to its first entry.
    void focusFirstFile() {
        session_->sendKeys({"Tab", "Down"});
        ASSERT_TRUE(fileListFocusedOn(0)) << session_->screenText();
    }
};

TEST_F(TerminalProgramTerminals, DumbTerminalIsRefusedBeforeAnythingIsDrawn) {
    start({"sh", "-c", "TERM=dumb " + kProgram + "; echo \"Program status $?\"; read line"});
    ASSERT_TRUE(waitFor("Program status 1"));
    const std::string screen = session_->screenText();
    EXPECT_NE(screen.find("tandril: the terminal (TERM=dumb) cannot position the cursor or "
                          "clear the screen\nProgram status 1"),
              std::string::npos)
        << screen;
    EXPECT_EQ(session_->format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
}

TEST_F(TerminalProgramTerminals, FramesShadeAndArrowsWithoutUtf8) {
    // The C locale and no locale at all; a vt100 names no block or arrows in its alternate
    // set (ncurses then draws # and v), tmux-256color names them (tmux shows them as █ and ↓).
    struct Locale {
        std::vector<std::string> settings;
        std::string term;
        std::string controlBox;
        std::string arrow;
    };
    const std::vector<Locale> locales = {
        {{"LC_ALL=C"}, "vt100", "[#]", "v"},
        {{"-u", "LC_ALL", "-u", "LANG", "-u", "LC_CTYPE"}, "tmux-256color", "[█]", "↓"},
    };
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.term);
        startWith(locale.settings, locale.term);
        const StyledScreen screen = settledScreen();
        // The shade outside the windows.
        EXPECT_EQ(textAt(screen, 0, 0, 3), "▒▒▒") << session_->screenText();
        // The control-box mark and the drop-down arrow of the type filter.
        EXPECT_EQ(textAt(screen, layout::kMain.left + 1, layout::kMain.top, 3), locale.controlBox);
        const auto filter = findText(screen, "File extensions");
        ASSERT_TRUE(filter.has_value()) << session_->screenText();
        EXPECT_NE(screen.row(filter->second).find(locale.arrow), std::string::npos);
        // The File information box: its double frame drawn single.
        session_->sendKeys({"Tab"});
        session_->sendText("a");
        session_->sendKeys({"M-f"});
        ASSERT_TRUE(waitFor("SIZE"));
        const StyledScreen box = settledScreen();
        const auto heading = findText(box, "SIZE");
        ASSERT_TRUE(heading.has_value());
        EXPECT_NE(box.row(heading->second - 1).find("┌──"), std::string::npos)
            << session_->screenText();
        EXPECT_NE(box.row(heading->second + 1).find("├──"), std::string::npos);
        session_->sendKeys({"Enter", "M-x"});
        ASSERT_TRUE(session_->waitForExit().has_value());
        session_.reset();
    }
}

TEST_F(TerminalProgramTerminals, KeysOfTheLinuxConsoleVt100AndRxvt) {
    // The Linux console's Shift+Tab is Esc Tab: from the directory list back to the files.
    startWith({}, "linux");
    focusFirstFile();
    session_->sendKeys({"Tab"});
    ASSERT_TRUE(fileListFocusedOn(0, false));
    session_->sendBytes("\x1b\t");
    EXPECT_TRUE(fileListFocusedOn(0)) << session_->screenText();
    session_.reset();

    // A vt100's F10 is Esc O x: the menu opens; rxvt's Ctrl+F4 closes the Help window.
    startWith({}, "vt100");
    session_->sendBytes("\x1bOx");
    session_->sendKeys({"Enter", "Enter"});
    EXPECT_TRUE(waitFor("How to copy/move files"));
    session_.reset();
    startWith({}, "rxvt-unicode");
    session_->sendKeys({"F10", "Enter", "Enter"});
    ASSERT_TRUE(waitFor("How to copy/move files"));
    session_->sendBytes("\x1b[14^");
    EXPECT_TRUE(waitForGone("How to copy/move files"));
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramTerminals, ArrowSplitBySlowLinkIsOneKey) {
    start();
    focusFirstFile();
    // Esc, a pause, then "[B": Down, so the second file is the current entry.
    session_->sendBytes("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session_->sendBytes("[B");
    EXPECT_TRUE(fileListFocusedOn(1)) << session_->screenText();
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramTerminals, EscThenLetterIsAltLetter) {
    start();
    focusFirstFile();
    // Esc then "f" at once is Alt+F: the File information box shows, and it is the first
    // thing that happened. (A letter a second after the Esc is a plain letter: the decoder's
    // own test, by the times it is given.)
    session_->sendKeys({"Escape", "f"});
    ASSERT_TRUE(waitFor("SIZE"));
    EXPECT_EQ(session_->screenText().find("Delete file?"), std::string::npos);
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramTerminals, EscGivesEachBoxItsSafeAnswer) {
    start();
    focusFirstFile();
    // The File information box (OK only): Esc closes it.
    session_->sendKeys({"M-f"});
    ASSERT_TRUE(waitFor("SIZE"));
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitForGone("SIZE"));
    // "Delete file?" (Yes is the default): Esc answers No and the file stays.
    session_->sendKeys({"M-d"});
    ASSERT_TRUE(waitFor("Delete file?"));
    session_->sendKeys({"Escape"});
    ASSERT_TRUE(waitForGone("Delete file?"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "alpha.txt"));
    EXPECT_FALSE(session_->exitStatus().has_value());
}

TEST_F(TerminalProgramTerminals, CtrlZSuspendsAndFgRedraws) {
    start({"bash", "--norc", "--noprofile", "-i"});
    session_->sendText(kProgram);
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitFor(kCaption));
    session_->sendKeys({"C-z"});
    ASSERT_TRUE(waitFor("Stopped"));
    // The shell has its terminal back: normal screen, cursor, no mouse reports.
    EXPECT_EQ(session_->format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
    session_->sendText("fg");
    session_->sendKeys({"Enter"});
    ASSERT_TRUE(waitFor(kCaption));
    const StyledScreen screen = settledScreen();
    expectWindow(screen, {layout::kMain, kCaption, {1, 15}, {7, 0}, true, true});
    EXPECT_EQ(session_->format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    session_->sendKeys({"M-x"});
    ASSERT_TRUE(waitForGone(kCaption));
    session_->sendText("echo \"Program status $?\"");
    session_->sendKeys({"Enter"});
    EXPECT_TRUE(waitFor("Program status 0"));
}

TEST_F(TerminalProgramTerminals, SigquitGivesTheTerminalBack) {
    startRecorded();
    ASSERT_TRUE(waitFor(kCaption));
    session_->sendKeys({"C-\\"});  // an ordinary key: nothing happens
    session_->signal(SIGQUIT, true);
    expectTerminalGivenBack(128 + SIGQUIT);
}

TEST_F(TerminalProgramTerminals, MetaSendsEscWhileTheProgramRuns) {
    // xterm's Alt+letter would otherwise arrive as the letter with its eighth bit set; the
    // program asks for Esc first and puts the mode back when it ends. The bytes it sent are
    // read from a typescript of the run. script runs the program through SHELL (without it,
    // the user's login shell: nologin for a user such as nobody), so SHELL is given.
    start({"sh", "-c",
           "SHELL=/bin/sh script -qfec " + kProgram + " typescript; echo Done; read line"});
    ASSERT_TRUE(waitFor(kCaption));
    session_->sendKeys({"M-x"});
    ASSERT_TRUE(waitFor("Done"));
    std::ifstream in(folder_.path() / "typescript", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string sent = bytes.str();
    const std::size_t on = sent.find("\x1b[?1036s\x1b[?1036h");
    const std::size_t screen = sent.find("\x1b[?1049h");
    const std::size_t left = sent.rfind("\x1b[?1049l");
    const std::size_t back = sent.rfind("\x1b[?1036r");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(on, left);
    EXPECT_LT(screen, left);
    EXPECT_GT(back, on);
}

}  // namespace
}  // namespace program_terminal

// The terminal backend on a real terminal: the demo program run in tmux, its screen read back,
// keys and mouse reports typed into it, and the terminal checked after every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "tmux_session.h"

namespace terminal_test {
namespace {

const std::string kDemo = TERMINAL_DEMO_PATH;
const std::string kNotice = "Tandril needs a terminal of at least 80x25 characters.";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool contains(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class TerminalBackendInTmux : public testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not available";
        }
    }

    // Starts the demo and waits for its first screen.
    std::unique_ptr<TmuxSession> startDemo(const std::string& term = "xterm-256color") {
        TmuxOptions options;
        options.term = term;
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{kDemo}, options);
        EXPECT_TRUE(session->waitForText("No event yet")) << session->screenText();
        return session;
    }
};

TEST_F(TerminalBackendInTmux, ShowsTheCodePageGlyphs) {
    auto demo = startDemo();
    const std::vector<std::string> rows = demo->screen();
    ASSERT_EQ(rows.size(), 25u);
    const std::string fill8 = "░░░░░░░░";
    std::string border;
    std::string divider;
    for (int i = 0; i < 62; ++i) {
        border += "═";
        divider += "─";
    }
    EXPECT_EQ(rows[1],
              fill8 + fill8 + fill8 + fill8 + fill8 + fill8 + fill8 + fill8 + fill8 + fill8);
    EXPECT_EQ(rows[3], fill8 + "╔" + border + "╗" + fill8);
    EXPECT_EQ(rows[8], fill8 + "╟" + divider + "╢" + fill8);
    EXPECT_EQ(rows[18], fill8 + "╚" + border + "╝" + fill8);
    EXPECT_EQ(rows[6].substr(0, rows[6].find("  ")), fill8 + "║ ☺☻♥█⌂ ▓▒");
    EXPECT_EQ(demo->format("#{alternate_on} #{mouse_sgr_flag} #{cursor_flag}"), "1 1 0");
}

TEST_F(TerminalBackendInTmux, TwoHundredFiftySixColoursAreTheVgaPalette) {
    auto demo = startDemo("xterm-256color");
    const StyledScreen screen = demo->styledScreen();
    // Row 4 holds every foreground on black from column 10, row 5 every background under
    // black text: the palette's indexes nearest to the VGA colours, whatever the theme.
    const int vga[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(screen.at(10 + c, 4).fore, vga[c]);
        EXPECT_EQ(screen.at(10 + c, 4).back, vga[0]);
        EXPECT_EQ(screen.at(10 + c, 5).fore, vga[0]);
        EXPECT_EQ(screen.at(10 + c, 5).back, vga[c]);
        EXPECT_FALSE(screen.at(10 + c, 4).bold);
    }
    // Yellow on red (DOS 4Eh).
    EXPECT_EQ(screen.at(28, 4).fore, vga[14]);
    EXPECT_EQ(screen.at(28, 4).back, vga[4]);
}

TEST_F(TerminalBackendInTmux, SixteenColours) {
    auto demo = startDemo("rxvt-unicode");
    const StyledScreen screen = demo->styledScreen();
    // The fill: grey on blue (DOS 17h).
    EXPECT_EQ(screen.at(0, 1).text, "░");
    EXPECT_EQ(screen.at(0, 1).fore, 7);
    EXPECT_EQ(screen.at(0, 1).back, 4);
    // Row 4 holds every foreground on black from column 10, row 5 every background under
    // black text: DOS order mapped to ANSI.
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(screen.at(10 + c, 4).fore, ansi[c]);
        EXPECT_EQ(screen.at(10 + c, 4).back, 0);
        EXPECT_EQ(screen.at(10 + c, 5).fore, 0);
        EXPECT_EQ(screen.at(10 + c, 5).back, ansi[c]);
        EXPECT_FALSE(screen.at(10 + c, 4).bold);
    }
    // "Yellow on red" (DOS 4Eh) and the status row's black on cyan.
    EXPECT_EQ(screen.at(28, 4).text, "Y");
    EXPECT_EQ(screen.at(28, 4).fore, 11);
    EXPECT_EQ(screen.at(28, 4).back, 1);
    EXPECT_EQ(screen.at(1, 24).fore, 0);
    EXPECT_EQ(screen.at(1, 24).back, 6);
}

TEST_F(TerminalBackendInTmux, EightColoursDrawBrightTextBold) {
    auto demo = startDemo("xterm");
    const StyledScreen screen = demo->styledScreen();
    const int plain[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(screen.at(10 + c, 4).fore, plain[c & 7]);
        EXPECT_EQ(screen.at(10 + c, 4).bold, c >= 8);
        EXPECT_EQ(screen.at(10 + c, 5).back, plain[c & 7]);
    }
    // Yellow on red: bold brown on red.
    EXPECT_EQ(screen.at(28, 4).fore, 3);
    EXPECT_TRUE(screen.at(28, 4).bold);
    EXPECT_EQ(screen.at(28, 4).back, 1);
}

TEST_F(TerminalBackendInTmux, KeysAreDecoded) {
    auto demo = startDemo();
    struct Typed {
        std::vector<std::string> keys;
        std::string shown;
    };
    const std::vector<Typed> typed = {
        {{"a"}, "Key Char 61 'a'"},   {{"C-c"}, "Key Char 63 'c' ctrl"},
        {{"Enter"}, "Key Enter"},     {{"Tab"}, "Key Tab"},
        {{"BTab"}, "Key BackTab"},    {{"BSpace"}, "Key Backspace"},
        {{"Escape"}, "Key Esc"},      {{"M-x"}, "Key Char 78 'x' alt"},
        {{"Up"}, "Key Up"},           {{"Left"}, "Key Left"},
        {{"M-Down"}, "Key Down alt"}, {{"Home"}, "Key Home"},
        {{"End"}, "Key End"},         {{"PPage"}, "Key PageUp"},
        {{"NPage"}, "Key PageDown"},  {{"IC"}, "Key Insert"},
        {{"DC"}, "Key Delete"},       {{"F1"}, "Key F1"},
        {{"F4"}, "Key F4"},           {{"C-F4"}, "Key F4 ctrl"},
        {{"F10"}, "Key F10"},         {{"F12"}, "Key F12"},
    };
    int number = 0;
    for (const Typed& t : typed) {
        demo->sendKeys(t.keys);
        std::string expected = "#";
        expected.append(std::to_string(++number)).append(" ").append(t.shown);
        ASSERT_TRUE(demo->waitForText(expected)) << expected << "\n" << demo->screenText();
    }
    // Ctrl+C was a key: the demo is still running.
    EXPECT_FALSE(demo->exitStatus().has_value());
    demo->sendText("Q");
    const auto exit = demo->waitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(exit->signal, 0);
}

TEST_F(TerminalBackendInTmux, SgrMouseReportsAreDecoded) {
    auto demo = startDemo();
    const std::string esc = "\x1b";
    struct Report {
        std::string bytes;
        std::vector<std::string> shown;
    };
    const std::vector<Report> reports = {
        {esc + "[<0;11;6M", {"#1 Mouse Press 10,5 button 1"}},
        {esc + "[<0;11;6m", {"#2 Mouse Release 10,5 button 1"}},
        {esc + "[<0;11;6M", {"#3 Mouse Press 10,5 button 1", "#4 Mouse DoubleClick 10,5"}},
        {esc + "[<2;80;25M", {"#5 Mouse Press 79,24 button 3"}},
        {esc + "[<64;3;4M" + esc + "[<65;3;4M", {"#6 Mouse WheelUp 2,3", "#7 Mouse WheelDown 2,3"}},
        // A broken report is dropped; the next key still arrives.
        {esc + "[<0;;M" + "z", {"#8 Key Char 7A 'z'"}},
    };
    for (const Report& r : reports) {
        demo->sendBytes(r.bytes);
        for (const std::string& shown : r.shown) {
            ASSERT_TRUE(demo->waitForText(shown)) << shown << "\n" << demo->screenText();
        }
    }
}

// Where the terminal's description names no SGR reports, ncurses asks for the older form,
// which arrives as three raw bytes after "ESC [ M".
TEST_F(TerminalBackendInTmux, OlderMouseReportsWhereTheTerminalHasNoSgr) {
    auto demo = startDemo("screen");
    EXPECT_EQ(demo->format("#{mouse_standard_flag} #{mouse_sgr_flag}"), "1 0");
    demo->sendBytes("\x1b[M\x20\x2b\x26\x1b[M\x23\x2b\x26");
    EXPECT_TRUE(demo->waitForText("#1 Mouse Press 10,5 button 1")) << demo->screenText();
    EXPECT_TRUE(demo->waitForText("#2 Mouse Release 10,5 button 1")) << demo->screenText();
}

TEST_F(TerminalBackendInTmux, SmallTerminalShowsTheNoticeUntilItGrows) {
    auto demo = startDemo();
    demo->resize(60, 20);
    ASSERT_TRUE(demo->waitForText(kNotice.substr(0, 60))) << demo->screenText();
    EXPECT_FALSE(contains(demo->screen(), "Terminal demo"));
    EXPECT_FALSE(contains(demo->screen(), "░"));
    demo->resize(80, 25);
    ASSERT_TRUE(demo->waitForText("Resize 80x25")) << demo->screenText();
    const std::vector<std::string> rows = demo->screen();
    EXPECT_FALSE(contains(rows, kNotice));
    EXPECT_NE(rows[0].find("Terminal demo"), std::string::npos);
    EXPECT_EQ(rows[3].substr(0, std::string("░░░░░░░░╔").size()), "░░░░░░░░╔");
    // A larger terminal shows the screen in its top left corner.
    demo->resize(100, 30);
    ASSERT_TRUE(demo->waitForText("Resize 100x30")) << demo->screenText();
    EXPECT_FALSE(contains(demo->screen(), kNotice));
}

// The demo run from a shell command line that records the terminal's settings before and
// after, so that each way out can be checked for what it leaves behind.
class TerminalGivenBack : public TerminalBackendInTmux {
  protected:
    void startWrapped(const std::string& demoArguments) {
        const std::string script =
            "ulimit -c 0; echo 'Before the run'; stty -a > before; " + kDemo + " " + demoArguments +
            "; echo \"Demo status $?\"; stty -a > after; echo Done; read line";
        TmuxOptions options;
        options.directory = folder_.path().string();
        session_ =
            std::make_unique<TmuxSession>(std::vector<std::string>{"sh", "-c", script}, options);
    }

    // The normal screen is back with what was on it, the modes are off and the settings
    // are the ones from before the run.
    void expectTerminalGivenBack(const std::string& status) {
        ASSERT_TRUE(session_->waitForText("Done")) << session_->screenText();
        EXPECT_TRUE(contains(session_->screen(), "Demo status " + status))
            << session_->screenText();
        EXPECT_TRUE(contains(session_->screenWithHistory(), "Before the run"));
        EXPECT_FALSE(contains(session_->screenWithHistory(), "░"));
        EXPECT_EQ(session_->format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} "
                                   "#{cursor_flag} #{keypad_cursor_flag}"),
                  "0 0 0 1 0");
        const std::string before = fileText(folder_.path() / "before");
        EXPECT_NE(before.find("speed"), std::string::npos);
        EXPECT_EQ(fileText(folder_.path() / "after"), before);
    }

    test_support::TempFolder folder_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalGivenBack, OnEachSignal) {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signalNumber));
        startWrapped("");
        ASSERT_TRUE(session_->waitForText("No event yet")) << session_->screenText();
        // The demo is the shell's child; it ends by the signal's own default action.
        session_->signal(signalNumber, true);
        expectTerminalGivenBack(std::to_string(128 + signalNumber));
        session_.reset();
    }
}

TEST_F(TerminalGivenBack, OnNormalEnd) {
    startWrapped("");
    ASSERT_TRUE(session_->waitForText("No event yet")) << session_->screenText();
    session_->sendKeys({"Q"});
    expectTerminalGivenBack("0");
    EXPECT_TRUE(contains(session_->screen(), "Terminal demo ended."));
}

TEST_F(TerminalGivenBack, BeforeTheErrorReport) {
    startWrapped("--fail");
    expectTerminalGivenBack("255");
    EXPECT_TRUE(contains(session_->screen(),
                         "Terminal demo: error report after the terminal was handed back"));
}

}  // namespace
}  // namespace terminal_test

// How the program ends and what it leaves on a real terminal: the default error report with
// its prompt at a terminal and without it when the output goes to a file, the signals that end
// it, and resizes below and above 80x25 while it runs.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

const std::regex kReportLine(
    "Illegal function call in module [A-Z0-9 ]{8} at address [0-9A-F]{4}:[0-9A-F]{4}");
// The program with too little free string memory for a copy buffer.
const std::string kLowMemoryProgram = LOW_MEMORY_PROGRAM_PATH;
const std::string kPrompt = "Press any key to return to system";

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class TerminalProgramEnd : public TmuxProgramTest {
  protected:
    /// Opens the Copy/Move window on the file the folder holds and presses Copy: with too
    /// little free string memory for the copy buffer, an error that nothing in the program
    /// expects, so the default report ends the program.
    void copyWithTooLittleMemory() {
        ASSERT_TRUE(waitFor("plan.txt"));
        session_->sendKeys({"Tab", "Home", "Enter"});
        ASSERT_TRUE(waitFor("Move"));
        session_->sendKeys({"M-c"});
    }
    /// The rows of the screen that hold the report line.
    int reportLines(const std::vector<std::string>& rows) {
        int count = 0;
        for (const std::string& row : rows) {
            count += std::regex_match(trimmed(row), kReportLine) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TerminalProgramEnd, ErrorReportAtATerminalWaitsForOneKey) {
    folder_.file("plan.txt", 3);
    startRecorded("", 80, 25, kLowMemoryProgram);
    ASSERT_TRUE(waitFor("+ + + Orvane Software Tandril + + +"));
    copyWithTooLittleMemory();
    ASSERT_TRUE(waitFor(kPrompt));
    const std::vector<std::string> rows = session_->screen();
    EXPECT_EQ(reportLines(rows), 1) << session_->screenText();
    // The report comes first, the prompt on a line of its own after it.
    std::size_t report = rows.size();
    std::size_t prompt = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::regex_match(trimmed(rows[i]), kReportLine)) {
            report = i;
        }
        if (trimmed(rows[i]) == kPrompt) {
            prompt = i;
        }
    }
    EXPECT_LT(report, prompt) << session_->screenText();
    // The program gave the terminal back before writing: the normal screen, no shade.
    EXPECT_EQ(session_->format("#{alternate_on}"), "0");
    EXPECT_EQ(session_->screenText().find("░"), std::string::npos);
    // It waits for the key. Keys typed in the short pause after the prompt are discarded,
    // so the key is typed again until the program has taken one.
    EXPECT_EQ(session_->screenText().find("Program status"), std::string::npos);
    bool ended = false;
    for (int tries = 0; tries < 50 && !ended; ++tries) {
        session_->sendKeys({"x"});
        ended = session_->waitForText("Program status", std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(ended) << session_->screenText();
    // The prompt's own terminal settings are undone as well.
    expectTerminalGivenBack(255);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "plan.txt"));
}

// Whatever ends the prompt, the terminal is as it was before the program started: Ctrl+C is
// the one key it waits for, and a signal while it waits still gives the terminal back.
TEST_F(TerminalProgramEnd, ErrorReportPromptEndedByCtrlCOrASignal) {
    struct Case {
        std::string name;
        std::string key;  // typed until the program ends, or
        int signal;       // sent once
        int status;
    };
    const std::vector<Case> cases = {
        {"Ctrl+C", "C-c", 0, 255},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.file("plan.txt", 3);
        startRecorded("", 80, 25, kLowMemoryProgram);
        ASSERT_TRUE(waitFor("+ + + Orvane Software Tandril + + +"));
        copyWithTooLittleMemory();
        ASSERT_TRUE(waitFor(kPrompt));
        if (c.signal != 0) {
            session_->signal(c.signal, true);
        } else {
            bool ended = false;
            for (int tries = 0; tries < 50 && !ended; ++tries) {
                session_->sendKeys({c.key});
                ended = session_->waitForText("Program status", std::chrono::milliseconds(200));
            }
        }
        expectTerminalGivenBack(c.status);
        session_.reset();
    }
}

TEST_F(TerminalProgramEnd, ErrorReportToARedirectedOutputHasNoPrompt) {
    folder_.file("plan.txt", 3);
    start({"sh", "-c",
           "ulimit -c 0; " + kLowMemoryProgram +
               " > out.txt; echo \"Program status $?\"; read line"});
    // The windows go to the terminal although the output goes to the file.
    session_->waitForScreen([](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find("Orvane Software Tandril") != std::string::npos ||
                row.find("Program status") != std::string::npos) {
                return true;
            }
        }
        return false;
    });
    const std::string screen = session_->screenText();
    ASSERT_TRUE(screen.find("+ + + Orvane Software Tandril + + +") != std::string::npos) << screen;
    copyWithTooLittleMemory();
    ASSERT_TRUE(waitFor("Program status 255"));
    EXPECT_EQ(session_->screenText().find(kPrompt), std::string::npos);
    std::ifstream in(folder_.path() / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    EXPECT_TRUE(std::regex_search(written, kReportLine)) << written;
    EXPECT_EQ(written.find(kPrompt), std::string::npos) << written;
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "plan.txt"));
}

TEST_F(TerminalProgramEnd, ResizesBelowAndAbove80x25) {
    folder_.file("readme.txt", 1);
    start();
    const WindowLook main{
        layout::kMain, "+ + + Orvane Software Tandril + + +", {1, 15}, {7, 0}, true, true};

    session_->resize(60, 20);
    // Narrower than the notice: it goes on, from a blank, on the next row.
    ASSERT_TRUE(waitForTooSmall(60, 20));
    EXPECT_EQ(session_->screenText().find("░"), std::string::npos);
    EXPECT_EQ(session_->screenText().find("Orvane"), std::string::npos);

    session_->resize(80, 25);
    ASSERT_TRUE(waitFor("+ + + Orvane Software Tandril + + +"));
    StyledScreen screen = settledScreen();
    EXPECT_EQ(findText(screen, "Tandril needs"), std::nullopt);
    expectWindow(screen, main);
    expectBackground(screen, {withShadow(layout::kMain)});

    // A message box open while the terminal is too small comes back with the windows.
    session_->sendKeys({"Tab", "Down", "M-d"});
    ASSERT_TRUE(waitFor("README.TXT"));
    session_->resize(79, 25);
    ASSERT_TRUE(waitForTooSmall(79, 25));
    session_->resize(80, 25);
    ASSERT_TRUE(waitFor("Delete file?"));
    const StyledScreen box = settledScreen();
    EXPECT_EQ(textAt(box, 29, 11, 10), "README.TXT");
    expectBackground(box, {layout::kMain, withShadow(Rect{26, 9, 28, 7})});
    session_->sendText("n");
    ASSERT_TRUE(waitForGone("Delete file?"));

    // A larger terminal: the window is centred on it again, the rest is the shade.
    session_->resize(100, 30);
    std::string shadeRow;
    for (int x = 0; x < 100; ++x) {
        shadeRow += "░";
    }
    ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>& rows) {
        return rows.size() == 30 && rows[29] == shadeRow;
    })) << session_->screenText();
    screen = settledScreen();
    ASSERT_EQ(screen.width(), 100);
    const Rect centred{(100 - 51) / 2, (30 - 21) / 2, 51, 21};
    expectWindow(screen, {centred, main.caption, main.frame, main.interior, true, true});
    expectBackground(screen, {withShadow(centred)});
    // The program still answers: the file list is there and Exit ends it.
    EXPECT_TRUE(findText(screen, "readme.txt", Rect{centred.left + 4, centred.top + 4, 21, 12})
                    .has_value());
    session_->sendKeys({"M-x"});
    const auto exit = session_->waitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
}

TEST_F(TerminalProgramEnd, SignalsEndItAndGiveTheTerminalBack) {
    struct Case {
        int signal;
        std::vector<std::string> keys;  // what is open when the signal comes
        std::string shown;
    };
    folder_.file("readme.txt", 1);
    const std::vector<Case> cases = {
        {SIGTERM, {}, "+ + + Orvane Software Tandril + + +"},
        {SIGHUP, {"F10", "Enter", "Enter"}, "COPYING/MOVING FILES"},
        {SIGINT, {"Tab", "Down", "M-d"}, "Delete file?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        startRecorded();
        ASSERT_TRUE(waitFor("+ + + Orvane Software Tandril + + +"));
        session_->sendKeys(c.keys);
        ASSERT_TRUE(waitFor(c.shown));
        // The program is the shell's child.
        session_->signal(c.signal, true);
        expectTerminalGivenBack(128 + c.signal);
        session_.reset();
    }
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "readme.txt"));
}

}  // namespace
}  // namespace program_terminal

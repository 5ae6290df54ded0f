// The Copy/Move window in a real terminal: the built program run in tmux at 80x25 in a
// temporary folder, a copy and a move made with the keys and one made with the mouse (raw SGR
// reports), checked on the screen, in the usage log and on the disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "tmux_session.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using test_support::fingerprint;
using test_support::readFile;
using test_support::writeFile;

const std::string kProgram = TANDRIL_PATH;
const std::string kMainCaption = "+ + + Orvane Software Tandril + + +";

// Screen rows on 80x25: the Copy/Move window's label, its directory list and its buttons.
constexpr int kLabelRow = 5;
constexpr int kDirFirstRow = 6;
constexpr int kDirLastRow = 16;
constexpr int kButtonRow = 18;
constexpr int kCopyMoveLeft = 28;  // the window's left column, where CenterForm puts it
constexpr int kCopyMoveWidth = 24;

// The column of the cell where `text` starts in a row of UTF-8 text, -1 when it is not there.
int cellColumn(const std::string& row, const std::string& text, int from = 0) {
    int column = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto byte = static_cast<unsigned char>(row[i]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte of the same cell
        }
        if (column >= from && row.compare(i, text.size(), text) == 0) {
            return column;
        }
        ++column;
    }
    return -1;
}

// The cells of a row from column `left`, `width` wide, as UTF-8.
std::string cells(const std::string& row, int left, int width) {
    std::string out;
    int column = -1;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto byte = static_cast<unsigned char>(row[i]);
        if ((byte & 0xC0) != 0x80) {
            ++column;
        }
        if (column >= left && column < left + width) {
            out += row[i];
        }
    }
    return out;
}

// SGR reports of a left-button press and release at cell (x, y), counted from 0.
std::string leftClick(int x, int y) {
    const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return "\x1b[<0;" + at + "M" + "\x1b[<0;" + at + "m";
}

class CopyMoveInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not available";
        }
        writeFile(folder_ / "KEEP.DAT", "stays as it is");
        writeFile(folder_ / "README.TXT", "read me\r\nsecond line\r\n");
        writeFile(folder_ / "DEST" / "OLD.TXT", "an older file");
        test_support::setLocalTime(folder_ / "README.TXT", 2019, 5, 4, 10, 20, 30);
        before_ = fingerprint(folder_.path());
    }

    // Starts the program in the temporary folder, its current directory, and waits for the
    // main window.
    void start() {
        TmuxOptions options;
        options.term = "xterm-256color";
        options.directory = folder_.path().string();
        session_ = std::make_unique<TmuxSession>(std::vector<std::string>{kProgram}, options);
        ASSERT_TRUE(session_->waitForText(kMainCaption)) << session_->screenText();
    }

    // Waits until the Copy/Move window shows `name` in its label.
    void expectWindowOn(const std::string& name) {
        ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>& rows) {
            return cells(rows[kLabelRow], kCopyMoveLeft, kCopyMoveWidth).find(name) !=
                   std::string::npos;
        })) << session_->screenText();
    }

    // Waits until the Copy/Move window's directory list shows DEST as the open directory.
    void expectDestinationOpen() {
        ASSERT_TRUE(session_->waitForScreen([](const std::vector<std::string>& rows) {
            for (int y = kDirFirstRow; y <= kDirLastRow; ++y) {
                if (cells(rows[y], kCopyMoveLeft, kCopyMoveWidth).find("▼DEST") !=
                    std::string::npos) {
                    return true;
                }
            }
            return false;
        })) << session_->screenText();
    }

    // Waits until the Copy/Move window is gone (its buttons no longer on the screen).
    void expectWindowGone() {
        ASSERT_TRUE(session_->waitForScreen([](const std::vector<std::string>& rows) {
            return cells(rows[kButtonRow], kCopyMoveLeft, kCopyMoveWidth).find("Copy") ==
                   std::string::npos;
        })) << session_->screenText();
    }

    // Opens the usage log (the focus on the file list: Tab to Drive1, Combo1 and Usage, then
    // F4) and expects each line, given by its start and end, in it; then closes it again.
    void expectUsageLines(const std::vector<std::pair<std::string, std::string>>& lines) {
        session_->sendKeys({"Tab", "Tab", "Tab", "F4"});
        ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>& rows) {
            for (const auto& [start, end] : lines) {
                bool found = false;
                for (const std::string& row : rows) {
                    const auto at = row.find(start);
                    found = found ||
                            (at != std::string::npos && row.find(end, at) != std::string::npos);
                }
                if (!found) {
                    return false;
                }
            }
            return true;
        })) << session_->screenText();
        session_->sendKeys({"Escape"});
        ASSERT_TRUE(session_->waitForScreen([&](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) {
                if (row.find(lines.front().first) != std::string::npos) {
                    return false;
                }
            }
            return true;
        })) << session_->screenText();
    }

    // Ends the program with the main window's Exit and expects a normal end.
    void exitProgram() {
        session_->sendKeys({"M-x"});
        const auto exit = session_->waitForExit();
        ASSERT_TRUE(exit.has_value()) << session_->screenText();
        EXPECT_EQ(exit->status, 0);
        EXPECT_EQ(exit->signal, 0);
    }

    /// Expects the folder to hold what it held before, with README.TXT added to DEST and,
    /// after a move, gone from the folder itself.
    void expectFolder(bool move) {
        auto expected = before_;
        expected["DEST/README.TXT"] = expected.at("README.TXT");
        if (move) {
            expected.erase("README.TXT");
        }
        EXPECT_EQ(fingerprint(folder_.path()), expected);
    }

    // Right under /tmp, whatever TMPDIR says: the usage log shows as much of a line as its
    // width holds, and the destination's DOS path must end within it ("...\DEST").
    test_support::TempFolder folder_{"tandril-", "/tmp"};
    std::map<std::string, std::size_t> before_;
    std::unique_ptr<TmuxSession> session_;
};

// With the keys: Tab to the file list, the file chosen and opened with Enter, the destination
// opened with Down and Enter, Alt+C or Alt+M.
TEST_F(CopyMoveInTerminal, CopyAndMoveWithTheKeys) {
    start();
    session_->sendKeys({"Tab", "Home", "Down", "Enter"});  // KEEP.DAT, then README.TXT
    expectWindowOn("README.TXT");
    session_->sendKeys({"Down", "Enter"});  // the first folder under the open one
    expectDestinationOpen();
    session_->sendKeys({"M-c"});
    expectWindowGone();
    EXPECT_EQ(readFile(folder_ / "DEST" / "README.TXT"), "read me\r\nsecond line\r\n");
    EXPECT_EQ(fs::last_write_time(folder_ / "DEST" / "README.TXT"),
              fs::last_write_time(folder_ / "README.TXT"));

    // The file list still has README.TXT selected: Enter opens the window on it again.
    session_->sendKeys({"Enter"});
    expectWindowOn("README.TXT");
    session_->sendKeys({"Down", "Enter"});
    expectDestinationOpen();
    const auto sourceTime = fs::last_write_time(folder_ / "README.TXT");
    session_->sendKeys({"M-m"});
    expectWindowGone();
    ASSERT_TRUE(session_->waitForScreen([](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find("README.TXT") != std::string::npos) {
                return false;  // the file list re-read its folder
            }
        }
        return true;
    })) << session_->screenText();
    EXPECT_EQ(fs::last_write_time(folder_ / "DEST" / "README.TXT"), sourceTime);

    expectUsageLines(
        {{"README.TXT copied to C:\\", "\\DEST"}, {"README.TXT moved to C:\\", "\\DEST"}});
    exitProgram();
    expectFolder(true);
}

// With the mouse: a double-click on the file, a double-click on the folder, a click on Copy.
TEST_F(CopyMoveInTerminal, CopyWithTheMouse) {
    start();
    const std::vector<std::string> rows = session_->screen();
    int fileX = -1;
    int fileY = -1;
    for (int y = 6; y <= 17 && fileX < 0; ++y) {
        fileX = cellColumn(rows[y], "README.TXT");
        fileY = y;
    }
    ASSERT_GE(fileX, 0) << session_->screenText();
    session_->sendBytes(leftClick(fileX, fileY) + leftClick(fileX, fileY));
    expectWindowOn("README.TXT");

    const std::vector<std::string> window = session_->screen();
    int folderX = -1;
    int folderY = -1;
    for (int y = kDirFirstRow; y <= kDirLastRow && folderX < 0; ++y) {
        folderX = cellColumn(window[y], "►DEST", kCopyMoveLeft);
        folderY = y;
    }
    ASSERT_GE(folderX, 0) << session_->screenText();
    session_->sendBytes(leftClick(folderX + 1, folderY) + leftClick(folderX + 1, folderY));
    expectDestinationOpen();

    const int copyX = cellColumn(session_->screen()[kButtonRow], "Copy", kCopyMoveLeft);
    ASSERT_GE(copyX, 0) << session_->screenText();
    session_->sendBytes(leftClick(copyX, kButtonRow));
    expectWindowGone();

    expectUsageLines({{"README.TXT copied to C:\\", "\\DEST"}});
    exitProgram();
    EXPECT_EQ(fs::last_write_time(folder_ / "DEST" / "README.TXT"),
              fs::last_write_time(folder_ / "README.TXT"));
    expectFolder(false);
}

}  // namespace
}  // namespace terminal_test

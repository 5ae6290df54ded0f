// The progress of a long Copy on the built program in tmux: while the copy of a 64 GiB file
// (one MiB of data, the rest a hole) into a folder on another file system runs, the bottom row
// shows the file, its bytes copied of its size, the bar and the rate in the menu colours (the bar's
// filled part in the highlight colours); when the copy ends the row is gone and the screen's bottom
// row is as it was before.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "program_session.h"
#include "support/other_file_system.h"

namespace program_terminal {
namespace {

namespace fs = std::filesystem;

// Large enough that the copy, one 4096-byte buffer at a time (the kernel copies nothing from
// one file system to another), runs well past the half second before the row shows. All but its
// first MiB is a hole, so that it takes no room on the disk and the copy writes no more; the
// 4096-byte requests still number sixteen million.
constexpr std::uintmax_t kBigFileSize = 64ull << 30;
constexpr int kBottomRow = 24;
// How long a step may take on a machine busy with other copies (the disk's write-back of the
// big file included).
constexpr std::chrono::seconds kPatience{60};
constexpr int kLabelRow = 5;  // the Copy/Move window's label
// The screen settings the program's main window applies: the menu colours 9/10 (yellow on
// blue), which its menu bar shows too, and the highlight colours 11/12 (yellow on red).
constexpr DosColours kMenuColours{1, 14};
constexpr DosColours kHighlightColours{4, 14};

void writeBigFile(const fs::path& path) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string chunk(1 << 20, 'p');
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    fs::resize_file(path, kBigFileSize);
}

class CopyProgressTerminalTest : public TmuxProgramTest {};

TEST_F(CopyProgressTerminalTest, BottomRowShowsTheCopyWhileItRunsAndGoesAfter) {
    // DEST leads to a folder on the tmpfs.
    const test_support::OtherFileSystemFolder elsewhere;
    if (elsewhere.refused()) {
        GTEST_SKIP() << *elsewhere.refused();
    }
    fs::create_directory_symlink(elsewhere.path(), folder_.path() / "DEST");
    writeBigFile(folder_.path() / "BIG.DAT");
    start();

    // BIG.DAT from the file list, DEST opened in the Copy/Move window.
    session_->sendKeys({"Tab", "Home", "Enter"});
    ASSERT_TRUE(session_->waitForScreen(
        [](const std::vector<std::string>& rows) {
            return rows[kLabelRow].find("BIG.DAT") != std::string::npos;
        },
        kPatience))
        << session_->screenText();
    session_->sendKeys({"Down", "Enter"});
    ASSERT_TRUE(session_->waitForScreen(
        [](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) {
                if (row.find("▼DEST") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        kPatience))
        << session_->screenText();
    const StyledScreen before = settledScreen();
    const std::string bottomBefore = textAt(before, 0, kBottomRow, 80);

    session_->sendKeys({"M-c"});
    // The row, caught while the copy runs, with its colours.
    const std::regex progress(
        "Copying BIG\\.DAT  [0-9,]+ of 68,719,476,736 bytes \\[((?:█)*)(?:░)*\\]"
        "(?:  [0-9]+\\.[0-9] [KM]iB/s)?  Esc stops *");
    std::optional<StyledScreen> during;
    std::smatch match;
    std::string row;
    std::string previous;
    const auto deadline = std::chrono::steady_clock::now() + kPatience * 2;
    while (!during && std::chrono::steady_clock::now() < deadline) {
        StyledScreen screen = session_->styledScreen();
        row = textAt(screen, 0, kBottomRow, 80);
        // Two captures in a row that agree: not one taken while the terminal was half-way
        // through redrawing the row.
        if (row.starts_with("Copying ") && row == previous) {
            during = std::move(screen);
        } else if (fs::exists(folder_.path() / "DEST" / "BIG.DAT") &&
                   fs::file_size(folder_.path() / "DEST" / "BIG.DAT") == kBigFileSize &&
                   row == bottomBefore) {
            break;  // the copy ended before the row was seen
        }
        previous = row;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(during.has_value()) << "no progress row during the copy:\n"
                                    << session_->screenText();
    ASSERT_TRUE(std::regex_match(row, match, progress)) << row;
    expectColours(before, layout::kMain.left + 40, layout::kMain.top + 1, kMenuColours,
                  "the main window's menu bar");
    expectColours(*during, 0, kBottomRow, kMenuColours, "the row in settings 9/10");
    expectColours(*during, 79, kBottomRow, kMenuColours, "the row's last cell");
    const int barStart = static_cast<int>(row.find('[') + 1);  // the text before it is ASCII
    if (match[1].length() > 0) {
        expectColours(*during, barStart, kBottomRow, kHighlightColours,
                      "the bar's filled part in settings 11/12");
    }

    // After the copy the row is gone: the bottom row is as before, the copy complete.
    ASSERT_TRUE(session_->waitForScreen(
        [&](const std::vector<std::string>& rows) { return rows[kBottomRow] == bottomBefore; },
        kPatience * 2))
        << session_->screenText();
    EXPECT_EQ(fs::file_size(folder_.path() / "DEST" / "BIG.DAT"), kBigFileSize);
    const StyledScreen after = settledScreen();
    EXPECT_EQ(textAt(after, 0, kBottomRow, 80), bottomBefore);
    for (int x : {0, 40, 79}) {
        EXPECT_EQ(coloursAt(after, x, kBottomRow), coloursAt(before, x, kBottomRow))
            << "column " << x;
    }
    session_->sendKeys({"M-x"});
    EXPECT_TRUE(session_->waitForExit(kPatience).has_value());
}

}  // namespace
}  // namespace program_terminal

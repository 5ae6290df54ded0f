// A signal or Esc in the middle of a long Copy, on the built program in tmux. SIGTERM, SIGINT
// and SIGHUP stop the copy, whose file had no name yet and goes; then the program ends and the
// terminal's modes are as before it started. Esc stops the copy the same way, and the program
// goes on until its Exit. SIGKILL, which nothing can catch, leaves no
// part of the copy under any name either. Either way the destination folder is as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/other_file_system.h"
#include "tmux_session.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;

const std::string kProgram = TANDRIL_PATH;
const std::string kMainCaption = "+ + + Orvane Software Tandril + + +";

// Long enough that the copy, one 4096-byte buffer at a time (the kernel copies nothing from
// one file system to another), is still running when the signal comes, and long past the
// second the program may take to end. All but its first MiB is a hole.
constexpr std::uintmax_t kBigFileSize = 64ull << 30;
constexpr std::size_t kChunk = 1 << 20;

// Rows of the Copy/Move window's label and directory list on 80x25, where CenterForm puts it
// (the main window shows no file name in the label's row).
constexpr int kLabelRow = 5;
constexpr int kDirFirstRow = 6;
constexpr int kDirLastRow = 16;

// A file of `size` bytes: one MiB of data, then a hole.
void writeBigFile(const fs::path& path, std::uintmax_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string chunk(kChunk, 'p');
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    fs::resize_file(path, size);
}

// Whether the process holds a file of `folder` open: the copy's file, named or not.
bool holdsFileIn(pid_t pid, const fs::path& folder) {
    std::error_code error;
    const std::string prefix = folder.string() + "/";
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// The parameter: a signal, or the Esc key.
constexpr int kEsc = 0;

class SignalDuringACopy : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringACopy, LeavesNoHalfWrittenFile) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not available";
    }
    // DEST leads to a folder on the tmpfs.
    const test_support::OtherFileSystemFolder elsewhere;
    if (elsewhere.refused()) {
        GTEST_SKIP() << *elsewhere.refused();
    }
    const int signalSent = GetParam();
    test_support::TempFolder folder;   // the program's current directory
    test_support::TempFolder records;  // what the shell around it writes down
    const fs::path source = folder / "BIG.DAT";
    const fs::path copy = folder / "DEST" / "BIG.DAT";
    fs::create_directory_symlink(elsewhere.path(), folder / "DEST");
    writeBigFile(source, kBigFileSize);

    // The terminal's modes before the program starts and after it has ended, and how it ended.
    TmuxOptions options;
    options.directory = folder.path().string();
    TmuxSession session({"/bin/sh", "-c",
                         "stty -a > \"$2/before\"; \"$1\"; echo $? > \"$2/status\"; "
                         "stty -a > \"$2/after\"",
                         "sh", kProgram, records.path().string()},
                        options);
    ASSERT_TRUE(session.waitForText(kMainCaption)) << session.screenText();

    // BIG.DAT from the file list, DEST opened in the Copy/Move window, Copy.
    session.sendKeys({"Tab", "Home", "Enter"});
    ASSERT_TRUE(session.waitForScreen([](const std::vector<std::string>& rows) {
        return rows[kLabelRow].find("BIG.DAT") != std::string::npos;
    })) << session.screenText();
    session.sendKeys({"Down", "Enter"});
    ASSERT_TRUE(session.waitForScreen([](const std::vector<std::string>& rows) {
        for (int y = kDirFirstRow; y <= kDirLastRow; ++y) {
            if (rows[y].find("▼DEST") != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << session.screenText();
    const std::optional<pid_t> program = session.childPid();
    ASSERT_TRUE(program.has_value());
    session.sendKeys({"M-c"});

    // The signal goes as soon as the copy has made its file, which has no name yet.
    const auto making = session.waitForScreen(
        [&](const std::vector<std::string>&) { return holdsFileIn(*program, elsewhere.path()); });
    ASSERT_TRUE(making) << session.screenText();
    const bool namedAlready = fs::exists(copy);
    if (signalSent == kEsc) {
        // The copy stops and goes; the program goes on at its main window, and leaves by Exit.
        session.sendKeys({"Escape"});
        ASSERT_TRUE(session.waitForScreen(
            [&](const std::vector<std::string>& rows) {
                return !holdsFileIn(*program, elsewhere.path()) &&
                       rows.back().find("Copying") == std::string::npos &&
                       rows[kLabelRow].find("BIG.DAT") == std::string::npos;
            },
            std::chrono::seconds(20)))
            << session.screenText();
        EXPECT_TRUE(fs::is_empty(folder / "DEST")) << "the stopped copy was left behind";
        session.sendKeys({"M-x"});
    } else {
        session.signal(signalSent, /*toChild=*/true);
    }

    const auto ended = session.waitForExit(std::chrono::minutes(2));
    ASSERT_TRUE(ended.has_value()) << session.screenText();
    // The shell records 128 + the signal for a program that the signal ended.
    EXPECT_EQ(readFile(records / "status"),
              std::to_string(signalSent == kEsc ? 0 : 128 + signalSent) + "\n");
    EXPECT_FALSE(namedAlready) << "the copy had its name before it was whole";
    EXPECT_EQ(fs::file_size(source), kBigFileSize);
    // The copy in progress went with the program: the destination folder is as before.
    EXPECT_TRUE(fs::is_empty(folder / "DEST")) << "the copy was completed or left behind";
    if (signalSent != SIGKILL) {
        EXPECT_EQ(readFile(records / "after"), readFile(records / "before"));
        EXPECT_FALSE(readFile(records / "before").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringACopy,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGKILL, kEsc),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kEsc ? std::string("Esc")
                                                       : std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace terminal_test

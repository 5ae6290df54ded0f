// Esc during a long Copy as a user presses it, on a pseudo-terminal: from typing Esc while the
// progress row shows to the screen settled with the copy stopped, the row gone and the main
// window drawn again (medians of several program runs). The figure is in seconds; it has no
// baseline. The copy's source is a large file holding 1 MiB of data, the rest a hole, and its
// destination DEST a link to a folder on another file system (the tmpfs at /dev/shm), so that
// the kernel copies nothing and the program's buffered copy runs for many seconds while taking
// no room. Each run checks that the usage log then says the file was not copied and that the
// destination holds no file; once before the timing, the screen itself is read in tmux: the
// bottom row as it was before the copy and the main window there.
//   bench_stop_copy PROGRAM [--runs=7] [--sparse_gib=256]
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "figure.h"
#include "measure.h"
#include "pty_run.h"
#include "support/host_files.h"
#include "support/other_file_system.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBottomRow = 24;
constexpr const char* kMainWindowShown = "Usage log";
constexpr const char* kNotCopied = "BIG.DAT not copied to";
constexpr std::chrono::seconds kPatience{60};

void writeSparseFile(const fs::path& path, long long gib) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string chunk(1 << 20, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>(i * 7 + i / 4096);
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    fs::resize_file(path, static_cast<std::uintmax_t>(gib) << 30);
}

bool holds(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool emptyFolder(const fs::path& folder) {
    std::error_code error;
    return fs::is_empty(folder, error) && !error;
}

// Says on stdout why the screen is not as it should be, with the screen.
bool notShown(terminal_test::TmuxSession& session, const char* what) {
    std::printf("in tmux, %s:\n%s\n", what, session.screenText().c_str());
    return false;
}

// The journey once in tmux, the screen read back: the progress row shown, and after Esc the
// bottom row as it was before the copy, the main window drawn, the log line, DEST empty.
bool stopShown(const std::string& program, const fs::path& folder, const fs::path& destination) {
    terminal_test::TmuxOptions options;
    options.directory = folder.string();
    terminal_test::TmuxSession session({program}, options);
    if (!session.waitForText("Tandril", kPatience)) {
        return notShown(session, "the main window was not drawn");
    }
    session.sendKeys({"Tab", "Home", "Enter"});
    if (!session.waitForText("Move", kPatience)) {
        return notShown(session, "the Copy/Move window did not open");
    }
    session.sendKeys({"Down", "Enter"});
    if (!session.waitForText("▼DEST", kPatience)) {
        return notShown(session, "DEST was not opened");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string bottomBefore = session.screen()[kBottomRow];
    session.sendKeys({"M-c"});
    if (!session.waitForScreen(
            [](const std::vector<std::string>& rows) {
                return rows[kBottomRow].starts_with("Copying BIG.DAT") &&
                       rows[kBottomRow].find("Esc stops") != std::string::npos;
            },
            kPatience)) {
        return notShown(session, "the progress row did not show");
    }
    session.sendKeys({"Escape"});
    if (!session.waitForScreen(
            [&](const std::vector<std::string>& rows) {
                return rows[kBottomRow] == bottomBefore && holds(rows, kMainWindowShown) &&
                       !holds(rows, "Copying");
            },
            kPatience)) {
        return notShown(session,
                        "after Esc, the progress row stayed or the main window is not there");
    }
    if (!emptyFolder(destination)) {
        return notShown(session, "after Esc, the destination holds a file");
    }
    session.sendKeys({"Tab", "Tab", "Tab", "F4"});
    if (!session.waitForText(kNotCopied, kPatience)) {
        return notShown(session, "the usage log has no line saying the file was not copied");
    }
    session.sendKeys({"Escape", "M-x"});
    if (!session.waitForExit(kPatience)) {
        return notShown(session, "the program did not end");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Row row{"Esc during a copy, to the copy stopped and the main window drawn again",
                         "none", "at most 0.5 s"};
    const auto failed = [&](const std::string& reason) {
        std::printf("%s\n", reason.c_str());
        row.print(false, 0.0);
        return 1;
    };
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [--runs=7] [--sparse_gib=256]\n", argv[0]);
        return 2;
    }
    char program[PATH_MAX];
    if (::realpath(argv[1], program) == nullptr) {
        return failed(std::string("no program at ") + argv[1]);
    }
    const int runs = static_cast<int>(bench::flag(argc, argv, "runs", 7));
    const long long gib = bench::flag(argc, argv, "sparse_gib", 256);
    const test_support::OtherFileSystemFolder elsewhere;
    if (elsewhere.refused()) {
        return failed(*elsewhere.refused());
    }
    const test_support::TempFolder place("tandril-bench-");
    try {
        fs::create_directory_symlink(elsewhere.path(), place.path() / "DEST");
        writeSparseFile(place.path() / "BIG.DAT", gib);
        if (!stopShown(program, place.path(), elsewhere.path())) {
            return failed("the stop of the copy was not shown as it should be");
        }
    } catch (const std::exception& error) {
        return failed(error.what());
    }

    // BIG.DAT from the file list (Tab, Home, Enter), DEST opened in the Copy/Move window
    // (Down, Enter), Alt+C; Esc once the progress row shows (its text starts coming), timed until
    // the main window is drawn and the screen settled; then the usage log opened (Tab, Tab, Tab,
    // F4) and closed (Esc), and Alt+X.
    const std::vector<std::string>& setup = terminal_bench::kCopyFirstFileIntoFirstFolder;
    const std::vector<std::string> after = {"\t", "\t", "\t", "\x1bOS", "\x1b"};
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto run = terminal_bench::stopOnPty(
            {program}, "xterm-256color", place.path().string(), "Tandril", setup, "Copying BIG.DAT",
            "\x1b", kMainWindowShown, after, "\x1bx", 150, kPatience);
        if (run.timed.count() < 0 || run.status != 0) {
            return failed("a run was not timed, missing " + run.missing + " (exit status " +
                          std::to_string(run.status) + ")");
        }
        if (run.after.size() != after.size() ||
            run.after[3].find(kNotCopied) == std::string::npos) {
            return failed("after Esc, the usage log has no line saying the file was not copied");
        }
        if (!emptyFolder(elsewhere.path())) {
            return failed("after Esc, the destination holds a file");
        }
        times.push_back(std::chrono::duration<double>(run.timed).count());
    }
    std::printf(
        "Esc during the copy of %lld GiB holding 1 MiB: %.3f s to the main window drawn "
        "(median of %d; fastest %.3f s, slowest %.3f s)\n",
        gib, bench::median(times), runs, *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()));
    row.print(true, bench::median(times));
    return 0;
}

// Moving through the file list of a huge folder as a user does, on a pseudo-terminal: PgDn,
// End and a typed letter in the main window's file list, each timed from typing it until the
// program's drawing has settled, against the same keys in a folder of 100 names of the same
// naming, in the same run (program runs that alternate between the two folders).
//   bench_list_keys PROGRAM FOLDER [--runs=3] [--cycles=10]
// FOLDER holds names sharing one basis, written by bench_make_folder. Each run starts the
// program, moves to the file list with Tab and types the three keys `cycles` times: PgDn
// from the first entry, End, and "0", which goes from the last entry on to the next name
// starting with 0, the first (wrapping), so that each cycle starts where the one before did.
// The figure is the ratio of the medians of the cycles' sums of their three times. Before the
// timing, the keys are typed in tmux into each folder's program, whose screen must show them
// selecting the entries they move to.
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "dos/path.h"
#include "figure.h"
#include "folder_names.h"
#include "measure.h"
#include "pty_run.h"
#include "support/host_files.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTab = "\t";
constexpr const char* kPageDown = "\x1b[6~";
constexpr const char* kEnd = "\x1bOF";
constexpr const char* kLetter = "0";

// The DOS names of the folder's files in the file list's order.
std::vector<std::string> listedNames(const fs::path& folder) {
    dos::Dos layer({{'C', folder}}, 'C');
    dos::FindRecord record;
    layer.setDiskTransferArea(&record);
    std::vector<std::string> names;
    for (dos::Status s = layer.findFirst("C:\\*.*", 0x27); !s.carry; s = layer.findNext()) {
        names.push_back(record.name());
    }
    std::sort(names.begin(), names.end(), dos::lessIgnoringCase);
    return names;
}

// Where `text` starts on the screen, in cells; nothing when it is not there.
std::optional<std::pair<int, int>> findOnScreen(const terminal_test::StyledScreen& screen,
                                                const std::string& text) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x + static_cast<int>(text.size()) <= screen.width(); ++x) {
            int i = 0;
            while (i < static_cast<int>(text.size()) &&
                   screen.at(x + i, y).text == std::string(1, text[static_cast<std::size_t>(i)])) {
                ++i;
            }
            if (i == static_cast<int>(text.size())) {
                return std::make_pair(x, y);
            }
        }
    }
    return std::nullopt;
}

// The one background of the cells of `text` on the screen; nothing when it is not there or
// its cells differ (as where only the first cell marks the list that has the focus).
std::optional<int> backgroundOf(const terminal_test::StyledScreen& screen,
                                const std::string& text) {
    const auto at = findOnScreen(screen, text);
    if (!at) {
        return std::nullopt;
    }
    const int back = screen.at(at->first, at->second).back;
    for (int i = 1; i < static_cast<int>(text.size()); ++i) {
        if (screen.at(at->first + i, at->second).back != back) {
            return std::nullopt;
        }
    }
    return back;
}

// Whether `entry` and `other` are both on the screen and `entry` is drawn as the selection:
// in a background of its own, not that of `other`.
bool shownSelected(const terminal_test::StyledScreen& screen, const std::string& entry,
                   const std::string& other) {
    const auto back = backgroundOf(screen, entry);
    const auto otherBack = backgroundOf(screen, other);
    return back && otherBack && *back != *otherBack;
}

// Looks in tmux at what the keys do to the folder's screen: Tab must reach the file list
// (shown from its first entry), PgDn select the entry a page below (the rows shown, less one),
// End the last entry and the letter the first. Says on stderr where it is not so.
bool keysMove(const std::string& program, const fs::path& folder,
              const std::vector<std::string>& names) {
    using namespace std::chrono_literals;
    terminal_test::TmuxOptions options;
    options.directory = folder.string();
    terminal_test::TmuxSession session({program}, options);
    if (!session.waitForText("Tandril", 120s)) {
        std::fprintf(stderr, "in %s, the main window was not drawn\n", folder.c_str());
        return false;
    }
    session.sendBytes(kTab);
    std::size_t rows = 0;
    const terminal_test::StyledScreen top = session.styledScreen();
    while (rows < names.size() && findOnScreen(top, names[rows])) {
        ++rows;
    }
    if (rows < 2 || rows >= names.size()) {
        std::fprintf(stderr, "in %s, the file list shows %zu rows:\n%s\n", folder.c_str(), rows,
                     session.screenText().c_str());
        return false;
    }
    struct Move {
        const char* name;
        const char* key;
        std::size_t entry;
        std::size_t other;
    };
    const Move moves[] = {{"PgDn", kPageDown, rows - 1, 0},
                          {"End", kEnd, names.size() - 1, names.size() - 2},
                          {"the letter", kLetter, 0, 1}};
    for (const Move& move : moves) {
        session.sendBytes(move.key);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!shownSelected(session.styledScreen(), names[move.entry], names[move.other])) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "in %s, %s did not select %s:\n%s\n", folder.c_str(),
                             move.name, names[move.entry].c_str(), session.screenText().c_str());
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    return true;
}

// The keys of one folder: the time of each cycle's three keys.
struct FolderKeys {
    explicit FolderKeys(fs::path in) : folder(std::move(in)) {}

    fs::path folder;
    std::vector<std::string> names;  // in the list's order
    std::vector<double> cycleMs;
    std::vector<double> keyMs[3];

    // One program run; false when a key drew nothing.
    bool run(const std::string& program, int cycles) {
        // Tab moves from the directory list to the file list; one untimed cycle first.
        const std::vector<std::string> setup = {kTab, kPageDown, kEnd, kLetter};
        std::vector<std::string> timed;
        for (int c = 0; c < cycles; ++c) {
            timed.insert(timed.end(), {kPageDown, kEnd, kLetter});
        }
        const auto keys =
            terminal_bench::timeKeysOnPty({program}, "xterm-256color", folder.string(), "Tandril",
                                          setup, timed, "\x1bx", 150, std::chrono::seconds(120));
        if (keys.times.size() != timed.size() || keys.status != 0) {
            std::fprintf(stderr, "in %s, %zu of %zu keys drew (status %d)\n", folder.c_str(),
                         keys.times.size(), timed.size(), keys.status);
            return false;
        }
        for (std::size_t k = 0; k < timed.size(); k += 3) {
            double sum = 0.0;
            for (std::size_t j = 0; j < 3; ++j) {
                const double ms =
                    std::chrono::duration<double, std::milli>(keys.times[k + j]).count();
                keyMs[j].push_back(ms);
                sum += ms;
            }
            cycleMs.push_back(sum);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM FOLDER [--runs=3] [--cycles=10]\n", argv[0]);
        return 2;
    }
    const int runs = static_cast<int>(bench::flag(argc, argv, "runs", 3));
    const int cycles = static_cast<int>(bench::flag(argc, argv, "cycles", 10));
    char program[PATH_MAX];
    const bool found = ::realpath(argv[1], program) != nullptr;
    const test_support::TempFolder small("tandril-keys-");
    FolderKeys few{small.path()};
    FolderKeys many{fs::absolute(argv[2])};
    bool measured = found && runs > 0 && cycles > 0 &&
                    bench::writeFiles(few.folder, bench::Naming::SharedBasis, 100);
    try {
        if (measured) {
            few.names = listedNames(few.folder);
            many.names = listedNames(many.folder);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "listing the folders: %s\n", e.what());
        measured = false;
    }
    const bench::Row row{"moving through the file list (PgDn, End, a letter), " +
                             std::to_string(many.names.size()) + " names sharing one basis",
                         "the same keys, " + std::to_string(few.names.size()) + " names",
                         "at most 2"};
    measured = measured && few.names.size() == 100 && many.names.size() > 100;
    if (measured) {
        bench::waitUntilSettled(few.folder);
        bench::waitUntilSettled(many.folder);
        try {
            measured = keysMove(program, few.folder, few.names) &&
                       keysMove(program, many.folder, many.names);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tmux: %s\n", e.what());
            measured = false;
        }
    }
    for (int r = 0; measured && r < runs; ++r) {
        measured = few.run(program, cycles) && many.run(program, cycles);
    }
    if (!measured) {
        std::fprintf(stderr, "the keys could not be timed in both folders\n");
        row.print(false, 0.0);
        return 1;
    }
    const char* const keyNames[] = {"PgDn", "End", "letter"};
    for (const FolderKeys* side : {&few, &many}) {
        std::printf("%zu names:", side->names.size());
        for (int j = 0; j < 3; ++j) {
            std::printf("  %s %.3f ms", keyNames[j], bench::median(side->keyMs[j]));
        }
        std::printf("  (medians of %zu cycles), a cycle %.3f ms\n", side->cycleMs.size(),
                    bench::median(side->cycleMs));
    }
    row.print(true, bench::median(many.cycleMs) / bench::median(few.cycleMs));
    return 0;
}

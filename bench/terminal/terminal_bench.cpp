// What the terminal backend costs on a real (pseudo-)terminal, against a baseline measured in
// the same run:
//  - start-up: from starting the demo to its first full frame (it ends right after it) against
//    a minimal ncursesw program that paints one 80x25 screen and ends; the ratio of medians;
//  - bytes sent when an unchanged screen is presented again, and when one row of 20 cells
//    changes attribute or a list of a screen like the main window's scrolls by one entry;
//  - with the program: the bytes one Down sends in the main window's file list of 20 files on
//    an 80x24 pseudo-terminal with TERM=xterm-256color, where it moves the selection (the
//    largest of those moves) and where it scrolls the list by one entry (the largest of
//    three).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "figure.h"
#include "forms/cell_screen.h"
#include "forms/terminal/terminal_backend.h"
#include "measure.h"
#include "pty_run.h"
#include "support/host_files.h"

namespace {

using terminal_bench::runOnPty;
using terminal_bench::runStepsOnPty;

constexpr int kRuns = 25;

forms::CellScreen listScreen(int selectedRow) {
    forms::CellScreen screen(80, 25);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            screen.put(x, y, 176, 0x17);
        }
    }
    // A list of 12 entries, 20 cells wide; the selected one is reversed.
    for (int entry = 0; entry < 12; ++entry) {
        const std::string name = "FILE" + std::to_string(entry) + ".TXT";
        for (int x = 0; x < 20; ++x) {
            const char ch =
                x < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(x)] : ' ';
            screen.put(10 + x, 5 + entry, static_cast<std::uint8_t>(ch),
                       entry == selectedRow ? 0x70 : 0x1F);
        }
    }
    return screen;
}

// The list with one more entry's 20 cells in the selection colour: one row changes attribute.
forms::CellScreen withRowHighlighted(forms::CellScreen screen, int entry) {
    for (int x = 0; x < 20; ++x) {
        screen.at(10 + x, 5 + entry).attr = 0x70;
    }
    return screen;
}

// A window like the main one: a file list of 12 rows from entry `first` on, 21 cells wide,
// beside a directory list that stays, on the window's grey inside the shade.
forms::CellScreen scrolledListScreen(int first) {
    static const char* const kNames[] = {
        "ANNUAL~1.DOC", "autoexec.bat", "command.com", "config.sys",  "DOCUME~1.TXT",
        "letter.doc",   "notes.txt",    "photo.gif",   "PROGRA~1",    "readme.txt",
        "report.xls",   "setup.bat",    "setup.exe",   "sketch.bmp",  "todo.txt",
        "VERYLO~1.TXT", "zeta.bat",     "zip.exe",     "ZZTOP~1.MP3", "zz.txt"};
    forms::CellScreen screen(80, 25);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool window = x >= 14 && x < 65 && y >= 2 && y < 23;
            screen.put(x, y, window ? ' ' : 176, window ? 0x70 : 0x07);
        }
    }
    const auto put = [&](int left, int row, const std::string& text, std::uint8_t attr) {
        for (int x = 0; x < 21; ++x) {
            const char ch =
                x < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(x)] : ' ';
            screen.put(left + x, row, static_cast<std::uint8_t>(ch), attr);
        }
    };
    for (int row = 0; row < 12; ++row) {
        put(18, 6 + row, kNames[first + row], row == 5 ? 0x4E : 0xF0);
        put(42, 6 + row, row < 4 ? std::string(static_cast<std::size_t>(row), ' ') + "DIR" : "",
            0xF0);
    }
    return screen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DEMO BASELINE [PROGRAM]\n", argv[0]);
        return 2;
    }
    const std::string demo = argv[1];
    const std::string baseline = argv[2];
    const std::string term = "xterm-256color";

    std::vector<double> demoMs;
    std::vector<double> baselineMs;
    std::size_t demoBytes = 0;
    std::size_t baselineBytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        // Alternated, so that both see the same state of the machine.
        const auto d = runOnPty({demo, "--first-frame"}, term);
        const auto b = runOnPty({baseline}, term);
        if (d.status != 0 || b.status != 0) {
            std::fprintf(stderr, "a program failed: demo %d, baseline %d\n", d.status, b.status);
            return 1;
        }
        demoMs.push_back(std::chrono::duration<double, std::milli>(d.elapsed).count());
        baselineMs.push_back(std::chrono::duration<double, std::milli>(b.elapsed).count());
        demoBytes = d.output.size();
        baselineBytes = b.output.size();
    }
    const double demoMedian = bench::median(demoMs);
    const double baselineMedian = bench::median(baselineMs);
    std::printf(
        "start to first full frame: demo %.2f ms (%zu bytes), baseline %.2f ms (%zu bytes)"
        ", ratio %.2f (target at most 2)\n",
        demoMedian, demoBytes, baselineMedian, baselineBytes, demoMedian / baselineMedian);

    if (argc > 3) {
        // The program itself, started in a small folder, to its first full frame.
        const test_support::TempFolder place("tandril-frame-");
        const std::string folder = place.path().string();
        for (const char* name : {"readme.txt", "letter.doc", "Program Files"}) {
            if (FILE* f = std::fopen((folder + "/" + name).c_str(), "w")) {
                std::fclose(f);
            }
        }
        // Both run in that folder, so they are named by their absolute paths.
        char programPath[PATH_MAX];
        char paintPath[PATH_MAX];
        if (::realpath(argv[3], programPath) == nullptr ||
            ::realpath(baseline.c_str(), paintPath) == nullptr) {
            std::fprintf(stderr, "the program or the baseline is not there\n");
            return 1;
        }
        std::vector<double> programMs;
        std::vector<double> paintMs;
        for (int i = 0; i < kRuns; ++i) {
            const auto p = terminal_bench::runUntilQuiet({programPath}, term, folder, 150);
            const auto b = terminal_bench::runUntilQuiet({paintPath}, term, folder, 150);
            programMs.push_back(std::chrono::duration<double, std::milli>(p.elapsed).count());
            paintMs.push_back(std::chrono::duration<double, std::milli>(b.elapsed).count());
        }
        std::printf("program start to first full frame: %.2f ms, baseline %.2f ms, ratio %.2f\n",
                    bench::median(programMs), bench::median(paintMs),
                    bench::median(programMs) / bench::median(paintMs));
        bench::printFigure("program start to its first full frame", "minimal ncursesw program",
                           bench::median(programMs) / bench::median(paintMs), "at most 2");

        // The file list: Tab to it, Down to its first entry, Down to the last of its 12 rows
        // (selection moves), then three Downs that each scroll it by one entry.
        const test_support::TempFolder files("tandril-scroll-");
        for (int i = 0; i < 20; ++i) {
            const std::string name = files.path().string() + "/file" + std::to_string(10 + i) +
                                     (i % 3 == 0 ? ".doc" : ".txt");
            if (FILE* f = std::fopen(name.c_str(), "w")) {
                std::fclose(f);
            }
        }
        std::vector<std::string> keys = {"\t", "\x1b[B"};
        constexpr int kMoves = 11;
        constexpr int kScrolls = 3;
        for (int i = 0; i < kMoves + kScrolls; ++i) {
            keys.push_back("\x1b[B");
        }
        const auto sent = terminal_bench::typeStepsOnPty({programPath}, term, files.path().string(),
                                                         keys, 150, 80, 24);
        if (sent.size() != keys.size() + 1) {
            std::fprintf(stderr, "the program's run on the pseudo-terminal did not finish\n");
            return 1;
        }
        std::size_t move = 0;
        std::size_t scroll = 0;
        for (int i = 0; i < kMoves; ++i) {
            move = std::max(move, sent[static_cast<std::size_t>(3 + i)].size());
        }
        for (int i = 0; i < kScrolls; ++i) {
            scroll = std::max(scroll, sent[static_cast<std::size_t>(3 + kMoves + i)].size());
        }
        std::printf(
            "program, 80x24, %s: a Down that moves the selection %zu bytes, one that "
            "scrolls the list %zu bytes\n",
            term.c_str(), move, scroll);
        bench::printFigure("bytes sent: selection move, xterm-256color 80x24 (bytes)", "none",
                           static_cast<double>(move), "at most 120");
        bench::printFigure("bytes sent: list scroll, xterm-256color 80x24 (bytes)", "none",
                           static_cast<double>(scroll), "at most 250");
    }

    const std::vector<std::string> steps = runStepsOnPty(
        [](const std::function<void()>& mark) {
            forms::terminal::TerminalBackend backend;
            backend.present(listScreen(3));
            mark();
            backend.present(withRowHighlighted(listScreen(3), 4));
            mark();
            backend.present(withRowHighlighted(listScreen(3), 4));
            mark();
            backend.present(scrolledListScreen(0));
            mark();
            backend.present(scrolledListScreen(1));
            mark();
        },
        term);
    if (steps.size() < 6) {
        std::fprintf(stderr, "the backend run on the pseudo-terminal did not finish\n");
        return 1;
    }
    std::printf("first frame: %zu bytes\n", steps[0].size());
    std::printf("one row of 20 cells changes attribute: %zu bytes (target at most 200)\n",
                steps[1].size());
    std::printf("unchanged screen presented again: %zu bytes (target 0)\n", steps[2].size());
    std::printf("a list scrolls by one entry: %zu bytes (target at most 250)\n", steps[4].size());
    bench::printFigure("backend start to first full frame (demo)", "minimal ncursesw program",
                       demoMedian / baselineMedian, "at most 2");
    bench::printFigure("bytes sent: unchanged screen presented (bytes)", "none",
                       static_cast<double>(steps[2].size()), "0");
    return 0;
}

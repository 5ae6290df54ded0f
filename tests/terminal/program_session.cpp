/*
 * Runs a program in a tmux terminal, sends it mouse reports, and turns the captured screen back
 * into text and DOS colours that tests can compare. A test starts a session first, since the
 * waiting, clicking and capturing methods all work through session_. The free check functions need
 * no session: they look only at the screen capture passed to them, so several checks can share one
 * picture. The usual order is to act, wait for a text to come or go, take a settled screen, then
 * check it.
 */
#include "program_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace program_terminal {
namespace {

// DOS colour of each ANSI palette index 0..15 (a 16-colour terminal shows DOS 0..7 as ANSI 0
// 4 2 6 1 5 3 7 and 8..15 as their bright forms).
constexpr int kDosOfAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// The xterm-256 indexes of the VGA palette, in DOS order, as a 256-colour terminal shows them.
constexpr int kVgaIndexes[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                 240, 63, 83, 87, 203, 207, 227, 231};

// Maps both palettes to one numbering, so the same expectations hold on 16-colour and 256-colour
// terminals: index 4 and index 19 both give DOS 1. An index in neither table, negative ones
// included, gives -1.
int dosColour(int index) {
    if (index >= 0 && index < 16) {
        return kDosOfAnsi[index];
    }
    for (int dos = 0; dos < 16; ++dos) {
        if (kVgaIndexes[dos] == index) {
            return dos;
        }
    }
    return -1;
}

constexpr DosColours kShadow{0, 8};
constexpr DosColours kShade{0, 7};
const std::string kShadeCharacter = "░";

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void TestFolder::file(const std::string& relative, std::size_t size, std::time_t when) {
    const std::filesystem::path file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner block closes the stream before the time is set; bytes flushed later would
        // replace that time with the current one.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << std::string(size, 'x');
    }
    // File times use their own clock, whose epoch may differ from the system clock's, so the value
    // is converted.
    const auto stamp =
        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when));
    std::filesystem::last_write_time(file, stamp);
}

void TestFolder::folder(const std::string& relative) {
    std::filesystem::create_directories(path() / relative);
}

// The tm fields count years from 1900 and months from 0, so 3 May 1994 14:07 becomes year 94,
// month 4, and gives 767974020. timegm reads them as UTC whatever the test process's time zone;
// mktime would apply the local one.
std::time_t utc(int year, int month, int day, int hour, int minute) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return ::timegm(&fields);
}

// GoogleTest uses this to print both sides of a failed colour comparison.
std::ostream& operator<<(std::ostream& out, const DosColours& colours) {
    return out << "{back " << colours.back << ", fore " << colours.fore << "}";
}

DosColours coloursAt(const StyledScreen& screen, int x, int y) {
    const auto& cell = screen.at(x, y);
    return {dosColour(cell.back), dosColour(cell.fore)};
}

void expectColours(const StyledScreen& screen, int x, int y, DosColours expected,
                   const std::string& what) {
    DosColours seen = coloursAt(screen, x, y);
    if (screen.at(x, y).text == " ") {
        // The terminal fills erased blanks with the background alone: a blank's foreground
        // is not the program's.
        seen.fore = expected.fore = -1;
    }
    EXPECT_EQ(seen, expected) << what << " at " << x << "," << y;
}

// Counts cells, not bytes, and stops at the screen's right edge, so the result may cover fewer
// cells than asked for.
std::string textAt(const StyledScreen& screen, int x, int y, int width) {
    std::string text;
    for (int i = 0; i < width && x + i < screen.width(); ++i) {
        text += screen.at(x + i, y).text;
    }
    return text;
}

// Searches row by row from the left, so the topmost match wins. A match must lie in one row and
// wholly inside the area; text that runs over the area's right edge is not found.
std::optional<std::pair<int, int>> findText(const StyledScreen& screen, const std::string& text,
                                            std::optional<Rect> area) {
    const Rect where = area.value_or(Rect{0, 0, screen.width(), screen.height()});
    for (int y = where.top; y < where.top + where.height; ++y) {
        for (int x = where.left; x < where.left + where.width; ++x) {
            // Cells hold whole characters: compare cell by cell.
            std::size_t matched = 0;
            int cx = x;
            while (matched < text.size() && cx < where.left + where.width) {
                const std::string& cell = screen.at(cx, y).text;
                // Compares the cell with the next bytes of the text, as many as the cell holds.
                // "►docs" is seven bytes in five cells: matched goes 3, 4, 5, 6, 7.
                if (text.compare(matched, cell.size(), cell) != 0) {
                    break;
                }
                matched += cell.size();
                ++cx;
            }
            if (matched == text.size()) {
                return std::make_pair(x, y);
            }
        }
    }
    return std::nullopt;
}

// This is the bounding box, so it also covers the unshadowed cells beside the top row and below
// the first two columns. {14, 2, 51, 21} becomes {14, 2, 53, 22}.
Rect withShadow(const Rect& rect) { return {rect.left, rect.top, rect.width + 2, rect.height + 1}; }

// The rectangle excludes the shadow, so the screen needs two more columns to its right and one
// more row below it.
void expectWindow(const StyledScreen& screen, const WindowLook& look) {
    const Rect& r = look.rect;
    const int right = r.left + r.width - 1;
    const int bottom = r.top + r.height - 1;
    SCOPED_TRACE("window \"" + look.caption + "\"");

    // The frame: blank cells in the frame colours, the caption centred on the top row.
    for (int x = r.left; x <= right; ++x) {
        // Only the background is checked here, because this row also holds the caption and the
        // control box; their text is compared as a whole further down.
        EXPECT_EQ(coloursAt(screen, x, r.top).back, look.frame.back) << "top row, column " << x;
        expectColours(screen, x, bottom, look.frame, "bottom row");
        EXPECT_EQ(screen.at(x, bottom).text, " ") << "bottom row, column " << x;
    }
    for (int y = r.top + 1; y < bottom; ++y) {
        expectColours(screen, r.left, y, look.frame, "left column");
        expectColours(screen, right, y, look.frame, "right column");
        EXPECT_EQ(screen.at(r.left, y).text, " ") << "left column, row " << y;
        EXPECT_EQ(screen.at(right, y).text, " ") << "right column, row " << y;
    }
    std::string title = std::string(static_cast<std::size_t>(r.width), ' ');
    // With an odd remainder the extra blank goes to the right: a 22-letter caption in 65 columns
    // has 21 blanks before it and 22 after. The caption must fit the width and use one byte per
    // cell, as its size is taken as its column count.
    title.replace(static_cast<std::size_t>((r.width - static_cast<int>(look.caption.size())) / 2),
                  look.caption.size(), look.caption);
    std::string expectedTitle;
    // Built as a second string because "■" takes several bytes but one cell; replacing characters
    // in title would shift the columns.
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (look.controlBox && i >= 1 && i <= 3) {
            expectedTitle += i == 1 ? "[" : i == 2 ? "■" : "]";
        } else {
            expectedTitle += title[i];
        }
    }
    EXPECT_EQ(textAt(screen, r.left, r.top, r.width), expectedTitle);
    const int captionLeft = r.left + (r.width - static_cast<int>(look.caption.size())) / 2;
    for (int i = 0; i < static_cast<int>(look.caption.size()); ++i) {
        expectColours(screen, captionLeft + i, r.top, look.frame, "caption");
    }

    // The interior's first column: nothing is placed there, so it shows the window's colours.
    for (int y = r.top + (look.menuBar ? 2 : 1); y < bottom; ++y) {
        // With a menu bar the check starts one row lower, since the bar takes the row under the
        // title.
        expectColours(screen, r.left + 1, y, look.interior, "interior");
    }

    // The shadow: the characters beneath stay, the colours are the shadow's.
    for (int y = r.top + 1; y <= bottom + 1; ++y) {
        for (int x = right + 1; x <= right + 2; ++x) {
            expectColours(screen, x, y, kShadow, "shadow");
        }
    }
    for (int x = r.left + 2; x <= right + 2; ++x) {
        expectColours(screen, x, bottom + 1, kShadow, "shadow");
    }
    // Offset one down and two right: the cells beside the top row and below the first two
    // columns are not shadowed.
    EXPECT_NE(coloursAt(screen, right + 1, r.top), kShadow);
    EXPECT_NE(coloursAt(screen, right + 2, r.top), kShadow);
    EXPECT_NE(coloursAt(screen, r.left, bottom + 1), kShadow);
    EXPECT_NE(coloursAt(screen, r.left + 1, bottom + 1), kShadow);
}

void expectBackground(const StyledScreen& screen, const std::vector<Rect>& covered) {
    int wrong = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            bool inside = false;
            for (const Rect& r : covered) {
                inside = inside || r.contains(x, y);
            }
            if (inside) {
                continue;
            }
            const bool shade = screen.at(x, y).text == kShadeCharacter;
            const bool colours = coloursAt(screen, x, y) == kShade;
            // The increment runs for each wrong cell, but only the first five are reported one by
            // one; the total is checked at the end.
            if ((!shade || !colours) && ++wrong <= 5) {
                ADD_FAILURE() << "background at " << x << "," << y << ": \"" << screen.at(x, y).text
                              << "\" " << coloursAt(screen, x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

void expectButtonCaption(const StyledScreen& screen, const std::string& caption, Rect area) {
    std::string plain;
    std::size_t accessIndex = std::string::npos;
    for (char c : caption) {
        if (c == '&') {
            // The marker itself is not drawn, so the plain length so far is the index of the
            // letter after it: "E&xit" gives "Exit" and index 1. Without a marker the index stays
            // npos and no letter is expected in bright white.
            accessIndex = plain.size();
        } else {
            plain += c;
        }
    }
    const auto at = findText(screen, plain, area);
    ASSERT_TRUE(at.has_value()) << plain;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const DosColours expected = i == accessIndex ? DosColours{7, 15} : DosColours{7, 1};
        EXPECT_EQ(coloursAt(screen, at->first + static_cast<int>(i), at->second), expected)
            << plain << " letter " << i;
    }
}

void TmuxProgramTest::SetUp() {
    if (!terminal_test::tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not available";
    }
}

void TmuxProgramTest::start(std::vector<std::string> argv, std::string term, int width,
                            int height) {
    // Noted before argv is filled in, because only the program itself is waited for below; a shell
    // command line may never show the main window.
    const bool program = argv.empty();
    if (program) {
        argv = {kProgram};
    }
    TmuxOptions options;
    options.term = std::move(term);
    options.width = width;
    options.height = height;
    options.directory = folder_.path().string();
    options.environment = {{"TZ", "UTC"}};
    // Starting again within one test replaces the earlier session, which is destroyed once the new
    // one has been made.
    session_ = std::make_unique<TmuxSession>(argv, options);
    if (program) {
        waitFor("+ + + Orvane Software Tandril + + +");
    }
}

void TmuxProgramTest::startRecorded(const std::string& redirect, int width, int height,
                                    const std::string& program) {
    // The status is echoed straight after the program, before another command can change $?. The
    // final read keeps the shell alive so that the screen can still be examined, and both settings
    // files land in the test's folder.
    const std::string script =
        "ulimit -c 0; echo 'Before the run'; stty -a > before; " + program + " " + redirect +
        "; echo \"Program status $?\"; stty -a > after; echo Done; read line";
    start({"sh", "-c", script}, "xterm-256color", width, height);
}

void TmuxProgramTest::expectTerminalGivenBack(int status) {
    // "Done" is printed after the second stty, so both settings files are complete from here on.
    ASSERT_TRUE(waitFor("Done"));
    const std::string screen = session_->screenText();
    EXPECT_NE(screen.find("Program status " + std::to_string(status)), std::string::npos) << screen;
    bool before = false;
    bool shade = false;
    for (const std::string& row : session_->screenWithHistory()) {
        before = before || row.find("Before the run") != std::string::npos;
        shade = shade || row.find("░") != std::string::npos;
    }
    EXPECT_TRUE(before) << "the normal screen is back with what was on it";
    EXPECT_FALSE(shade) << "nothing of the program's screen is left";
    // In order: alternate screen off, no mouse reporting, no SGR mouse mode, cursor visible,
    // cursor keys in normal mode.
    EXPECT_EQ(session_->format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} "
                               "#{cursor_flag} #{keypad_cursor_flag}"),
              "0 0 0 1 0");
    const std::string settings = fileText(folder_.path() / "before");
    // Shows that stty wrote its settings; two empty files would also compare equal.
    EXPECT_NE(settings.find("speed"), std::string::npos);
    EXPECT_EQ(fileText(folder_.path() / "after"), settings);
}

// Takes at most 51 captures and returns the last one, without a failure, if no two in a row agree.
// Agreement does not show that input just sent has taken effect, so wait for its result first.
StyledScreen TmuxProgramTest::settledScreen() {
    StyledScreen last = session_->styledScreen();
    for (int i = 0; i < 50; ++i) {
        StyledScreen next = session_->styledScreen();
        bool same = next.width() == last.width() && next.height() == last.height();
        for (int y = 0; same && y < next.height(); ++y) {
            for (int x = 0; same && x < next.width(); ++x) {
                const auto& a = next.at(x, y);
                const auto& b = last.at(x, y);
                same = a.text == b.text && a.fore == b.fore && a.back == b.back;
            }
        }
        if (same) {
            return next;
        }
        last = std::move(next);
    }
    return last;
}

bool TmuxProgramTest::waitFor(const std::string& text) {
    const bool seen = session_->waitForText(text);
    EXPECT_TRUE(seen) << "\"" << text << "\" did not appear:\n" << session_->screenText();
    return seen;
}

bool TmuxProgramTest::waitForTooSmall(int width, int height) {
    const std::string notice = tooSmall(width, height);
    const bool seen = session_->waitForScreen([&](const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) {
            // Each row loses its trailing blanks and is joined to the text so far with one blank,
            // undoing the line breaks. The first blank row ends the text, so the notice must start
            // on the top row.
            const auto end = row.find_last_not_of(' ');
            if (end == std::string::npos) {
                break;
            }
            text += (text.empty() ? "" : " ") + row.substr(0, end + 1);
        }
        return text == notice;
    });
    EXPECT_TRUE(seen) << "\"" << notice << "\" did not appear:\n" << session_->screenText();
    return seen;
}

// Succeeds at once if the text has not appeared yet, so first wait until it is seen. Rows are
// searched singly; text broken across two rows counts as gone.
bool TmuxProgramTest::waitForGone(const std::string& text) {
    const bool gone = session_->waitForScreen([&text](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find(text) != std::string::npos) {
                return false;
            }
        }
        return true;
    });
    EXPECT_TRUE(gone) << "\"" << text << "\" stayed:\n" << session_->screenText();
    return gone;
}

// SGR reports count from 1 and end in M for a press, m for a release: click(18, 7) sends "0;19;8"
// with each ending.
void TmuxProgramTest::click(int x, int y) {
    const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    session_->sendBytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

// The position comes from a settled screen, so a window still being drawn does not misplace the
// click. If the text is missing, the test fails and no click is sent.
void TmuxProgramTest::clickText(const std::string& text, std::optional<Rect> area) {
    const auto at = findText(settledScreen(), text, area);
    ASSERT_TRUE(at.has_value()) << "\"" << text << "\" is not on the screen:\n"
                                << session_->screenText();
    click(at->first, at->second);
}

}  // namespace program_terminal

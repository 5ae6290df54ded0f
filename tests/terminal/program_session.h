// What the terminal tests of the whole program share: a folder of files with known sizes and
// times for the program to start in, the built program run in tmux, the screen read back in
// DOS colours, and the checks of a window's look (frame, caption, interior, shadow, the shade
// around it).
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "tmux_session.h"

namespace program_terminal {

using terminal_test::StyledScreen;
using terminal_test::TmuxOptions;
using terminal_test::TmuxSession;

/// The built program.
inline const std::string kProgram = TANDRIL_PATH;

/// The notice a terminal smaller than 80x23 shows, `width` x `height` as measured: longer
/// than 80 columns, so that it is always broken at blanks onto the rows below.
inline std::string tooSmall(int width, int height) {
    return "Tandril needs a terminal of at least 80x23; this one is " + std::to_string(width) +
           "x" + std::to_string(height) + ". Esc, Ctrl+C or Alt+X to leave.";
}

/// A folder of its own under the temporary directory, with a name that is already a DOS name
/// (so the directory list shows it as it is), removed afterwards.
class TestFolder : public test_support::TempFolder {
  public:
    // "tdXXXXXX": eight letters and digits, a DOS name as it is.
    TestFolder() : TempFolder("td") {}

    /// The folder's last path component, as the directory list shows it.
    std::string name() const { return path().filename().string(); }
    /// Writes `size` bytes into `relative` (folders made as needed) and gives it the
    /// modification time `when` in UTC (the program runs with TZ=UTC).
    void file(const std::string& relative, std::size_t size, std::time_t when = kDefaultTime);
    /// Makes the folder `relative`.
    void folder(const std::string& relative);

    /// 3 May 1994, 14:07 UTC.
    static constexpr std::time_t kDefaultTime = 767974020;
};

/// A UTC time as seconds since the epoch.
std::time_t utc(int year, int month, int day, int hour, int minute);

/// A rectangle of cells: column, row, width, height.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool contains(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

/// A cell's colours as DOS colour numbers 0..15 (-1 where the terminal's default was used).
struct DosColours {
    int back = -1;
    int fore = -1;
    bool operator==(const DosColours&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DosColours& colours);

/// The DOS colours of cell (x, y).
DosColours coloursAt(const StyledScreen& screen, int x, int y);

/// Checks the colours of cell (x, y); of a blank only the background counts.
void expectColours(const StyledScreen& screen, int x, int y, DosColours expected,
                   const std::string& what);

/// The characters of `width` cells from (x, y).
std::string textAt(const StyledScreen& screen, int x, int y, int width);

/// Where `text` first starts on the screen within `area` (the whole screen when empty).
std::optional<std::pair<int, int>> findText(const StyledScreen& screen, const std::string& text,
                                            std::optional<Rect> area = std::nullopt);

/// How a window is expected to look.
struct WindowLook {
    Rect rect;
    std::string caption;
    DosColours frame;     ///< border and title bar
    DosColours interior;  ///< the window's own colours
    bool controlBox = false;
    bool menuBar = false;
};

/// Checks the frame, the centred caption (with the control-box mark), the interior's first
/// column in the window's colours, and the shadow: two columns on the right, one row at the
/// bottom, one row down and two columns right, in dark grey on black.
void expectWindow(const StyledScreen& screen, const WindowLook& look);

/// Checks that every cell outside `covered` is the light shade in light grey on black (so no
/// shadow but the active window's, which `covered` includes).
void expectBackground(const StyledScreen& screen, const std::vector<Rect>& covered);

/// `rect` with its shadow.
Rect withShadow(const Rect& rect);

/// Checks the text and colours of a button's caption: blue on light grey, with its access
/// letter in bright white.
void expectButtonCaption(const StyledScreen& screen, const std::string& caption, Rect area);

/// The program run in tmux on a folder of the test's own.
class TmuxProgramTest : public testing::Test {
  protected:
    void SetUp() override;

    /// Starts the program in `folder_` (or `argv` when given, e.g. a shell command line) on a
    /// terminal of `width` x `height` and, for the program itself, waits for the main window.
    void start(std::vector<std::string> argv = {}, std::string term = "xterm-256color",
               int width = 80, int height = 25);
    /// Starts `sh -c`, on a terminal of `width` x `height`, with a command line that records the
    /// terminal's settings before and after running `program` (with `redirect` after its
    /// name) and its exit status.
    void startRecorded(const std::string& redirect = "", int width = 80, int height = 25,
                       const std::string& program = kProgram);
    /// After startRecorded: waits for the end and checks that the program ended with
    /// `status` and the terminal is as it was before.
    void expectTerminalGivenBack(int status);

    /// The screen once two captures in a row agree (the program has finished drawing).
    StyledScreen settledScreen();
    /// Waits for `text`; fails the test with the screen when it does not appear.
    bool waitFor(const std::string& text);
    /// Waits for the too-small notice of a `width` x `height` terminal from the top row on,
    /// its lines joined at the blanks it was broken at; fails the test when it does not come.
    bool waitForTooSmall(int width, int height);
    /// Waits until `text` is gone from the screen.
    bool waitForGone(const std::string& text);

    /// A press and a release of the left button at (x, y), counted from 0.
    void click(int x, int y);
    /// Clicks the first character of `text` on the screen (within `area`).
    void clickText(const std::string& text, std::optional<Rect> area = std::nullopt);

    TestFolder folder_;
    std::unique_ptr<TmuxSession> session_;
};

/// Where the windows and boxes are on an 80x25 screen.
namespace layout {
inline constexpr Rect kMain{14, 2, 51, 21};
inline constexpr Rect kCopyMove{28, 3, 24, 19};
inline constexpr Rect kHelp{7, 4, 65, 16};
inline constexpr Rect kAbout{11, 3, 57, 18};
/// The main window's file list and its buttons.
inline constexpr Rect kFileList{18, 6, 21, 12};
inline constexpr Rect kDirList{43, 8, 19, 10};
}  // namespace layout

}  // namespace program_terminal

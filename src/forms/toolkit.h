// The toolkit object of one program: it owns the cell screen, the screen settings, the
// loaded windows in z-order and the backend, reaches the DOS layer for its lists, and runs
// the event loop (the top-level one while any window is loaded, a nested one for each modal
// window and message box). Exceptions from the routines (run-time errors, the program's end)
// pass through every loop untouched.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "forms/backend.h"
#include "forms/cell_screen.h"
#include "forms/message_box.h"
#include "forms/screen_settings.h"
#include "forms/status_line.h"
#include "forms/window.h"
#include "forms/window_def.h"

namespace forms {

class Toolkit {
  public:
    Toolkit(std::unique_ptr<Backend> backend, dos::Dos& dos);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    dos::Dos& dos() const { return *dos_; }
    Backend& backend() const { return *backend_; }

    // --- Windows ----------------------------------------------------------------------
    /// Registers a window definition; the window is created from it on every load.
    void define(WindowDef def);
    /// Loads the window named `name` (ignoring case) unless it is loaded: creates it from its
    /// definition and raises its Load. Raises 424 for a name that no definition has.
    Window& load(std::string_view name,
                 std::source_location where = std::source_location::current());
    /// The window named `name`, loaded first when it is not (reaching a window loads it).
    Window& window(std::string_view name,
                   std::source_location where = std::source_location::current()) {
        return load(name, where);
    }
    /// A control of window `windowName` by its name ignoring case, loading the window first.
    template <class T>
    T& control(std::string_view windowName, std::string_view controlName, int index = -1,
               std::source_location where = std::source_location::current()) {
        return load(windowName, where).control<T>(controlName, index, where);
    }
    bool isLoaded(std::string_view name) const;
    /// Loads the window and shows it when its definition marks it visible (start-up).
    Window& start(std::string_view name,
                  std::source_location where = std::source_location::current());
    /// The loaded windows, bottom to top; the last shown one is the active window.
    std::vector<Window*> windows() const;
    /// The active window (topmost shown), or null.
    Window* activeWindow() const;

    /// Dispatches events, one at a time, while at least one window is loaded.
    void run();

    /// Shows a message box and waits for its answer. `type` 0: "OK" (answer 1); 4: "&Yes"
    /// (6) and "&No" (7), the first button the default. A carriage return in `message`
    /// starts a new line; `title` may be empty. Raises 5 for another type.
    int msgBox(std::string_view message, int type = boxtype::kOkOnly, std::string_view title = {},
               std::source_location where = std::source_location::current());

    // --- Screen -------------------------------------------------------------------------
    /// Sets screen setting `index`; a value equal to the current one changes nothing
    /// (setting 7 is always applied), any other repaints the screen. Raises 422, 380, 271.
    void setScreenSetting(int index, int value,
                          std::source_location where = std::source_location::current());
    int screenSetting(int index) const { return settings_.get(index); }
    const ScreenSettings& settings() const { return settings_; }
    /// The screen's size in cells (the terminal's, at least kMinWidth x kMinHeight).
    int screenWidth() const { return screen_.width(); }
    int screenHeight() const { return screen_.height(); }
    const CellScreen& screen() const { return screen_; }
    /// Repaints the whole screen: background, windows bottom to top, the active window's
    /// shadow, an open drop-down.
    void repaint();
    /// How many times the whole screen was repainted on request (a changed screen setting,
    /// or a call of `repaint`), so that a test sees that an unchanged setting causes none.
    /// The event loop's own drawing before it waits for input is not counted: it draws the
    /// same cells again, and the backend sends only the cells that changed.
    unsigned long repaintCount() const { return repaintCount_; }
    /// Draws the screen and hands it to the backend; while the display is smaller than
    /// kMinWidth x kMinHeight the backend shows the too-small notice in its place, and
    /// nothing is drawn.
    void present();
    /// The least display the screen is drawn on: 80 columns, and 23 rows, enough for the
    /// tallest window of 21 rows and its shadow (a terminal multiplexer's 80 x 24 with its
    /// status row).
    static constexpr int kMinWidth = 80;
    static constexpr int kMinHeight = 23;
    /// Makes the line shown alone while the display is smaller than kMinWidth x kMinHeight
    /// from the display's measured size.
    using TooSmallNotice = std::function<std::string(int width, int height)>;
    /// The line shown alone while the display is too small (what the program needs, what the
    /// display has, and how to leave), made anew whenever its size changes, and what Esc,
    /// Ctrl+C or Alt+X then do: `leave` ends the program. Every other key is dropped
    /// meanwhile. The program sets both at start; until then the display stays blank and no
    /// key leaves.
    void setTooSmallNotice(TooSmallNotice text, std::function<void()> leave) {
        tooSmallNotice_ = std::move(text);
        tooSmallLeave_ = std::move(leave);
    }

    /// Shows `line` on the screen's bottom row, over the windows, and presents the screen at
    /// once: for work that runs outside the event loop (a long copy). It stays on every
    /// repaint until cleared.
    void showStatusLine(StatusLine line);
    /// Takes the status line away and presents the screen with what was under it.
    void clearStatusLine();
    bool statusLineShown() const { return statusLine_.has_value(); }

    // --- Used by windows ----------------------------------------------------------------
    /// Runs a nested loop until `window` is unloaded or hidden.
    void runModal(Window& window);
    void unload(Window& window);
    void raiseToTop(Window& window);

  private:
    void draw();
    void step();
    void dispatch(const Event& event);
    void fitScreen(int width, int height);
    bool tooSmall() const { return displayWidth_ < kMinWidth || displayHeight_ < kMinHeight; }
    void drawShadow(const Window& window);
    Window* findLoaded(std::string_view name) const;

    std::unique_ptr<Backend> backend_;
    dos::Dos* dos_;
    CellScreen screen_;
    ScreenSettings settings_;
    std::vector<WindowDef> defs_;
    std::vector<std::shared_ptr<Window>> windows_;  ///< z-order, bottom first
    std::vector<std::shared_ptr<Window>> retired_;  ///< unloaded, kept until the routines end
    int dispatchDepth_ = 0;
    unsigned long repaintCount_ = 0;
    int displayWidth_ = 0;  ///< the display's own size, which the screen may exceed
    int displayHeight_ = 0;
    TooSmallNotice tooSmallNotice_;
    std::function<void()> tooSmallLeave_;
    std::optional<StatusLine> statusLine_;
};

}  // namespace forms

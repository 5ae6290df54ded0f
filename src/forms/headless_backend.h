// The headless backend: a screen that tests read back as text rows and colours, and a
// scripted event source. A script step is an event or a check; checks run when the program
// next waits for input, inside whatever nested loop is waiting. A script that runs dry while
// the program waits for input throws ScriptExhausted, so a test fails instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "forms/backend.h"

namespace forms {

/// Thrown when the program waits for input and the script has no step left.
class ScriptExhausted : public std::runtime_error {
  public:
    ScriptExhausted()
        : std::runtime_error("the script ran dry while the program waits for input") {}
};

/// The steps a test feeds the program.
class Script {
  public:
    using Check = std::function<void()>;

    Script& event(Event event);
    /// A key without modifiers.
    Script& key(KeyEvent::Key code);
    /// Alt+letter.
    Script& alt(char letter);
    /// Ctrl+key.
    Script& ctrl(KeyEvent::Key code);
    /// Shift+Tab.
    Script& backTab();
    /// Each byte as a typed character.
    Script& type(std::string_view text);
    /// A left click (press and release) at screen cell (x, y).
    Script& click(int x, int y);
    /// A double-click at (x, y): the first click, then the double-click.
    Script& doubleClick(int x, int y);
    Script& wheel(int x, int y, bool down);
    Script& resize(int width, int height);
    /// Runs `check` at this point.
    Script& check(Check check);

    bool empty() const { return steps_.empty(); }
    std::size_t size() const { return steps_.size(); }
    /// Removes and returns the next step.
    std::variant<Event, Check> next();
    /// The next step, left in place; null when there is none.
    const std::variant<Event, Check>* peek() const {
        return steps_.empty() ? nullptr : &steps_.front();
    }

  private:
    std::deque<std::variant<Event, Check>> steps_;
};

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(int width = 80, int height = 25);

    int width() const override { return width_; }
    int height() const override { return height_; }
    /// Keeps the screen and counts the cells that differ from the last one presented.
    void present(const CellScreen& screen) override;
    /// Presents a blank screen of the display's size, grey on black as the terminal shows a
    /// notice, with `text` on its top row.
    void presentNotice(std::string_view text) override;
    /// Runs the checks up to the next event and returns it; throws ScriptExhausted when
    /// there is none.
    Event nextEvent() override;
    /// Takes the script's next step when it is the Esc key.
    bool escapePressed() override;
    void shutdown() override { shutDown_ = true; }

    Script& script() { return script_; }
    /// The screen as last presented.
    const CellScreen& screen() const { return screen_; }
    /// Row `y` as UTF-8 text (each CP437 byte as its Unicode character).
    std::string row(int y) const;
    /// Rows `top` to `top + count - 1`, columns `left` to `left + width - 1`, as UTF-8.
    std::vector<std::string> rows(int left, int top, int width, int count) const;
    std::uint8_t attrAt(int x, int y) const { return screen_.at(x, y).attr; }
    std::uint8_t charAt(int x, int y) const { return screen_.at(x, y).ch; }

    /// How many cells the last present sent (changed since the one before).
    std::size_t lastCellsSent() const { return lastCellsSent_; }
    unsigned long presentCount() const { return presentCount_; }
    bool shutDown() const { return shutDown_; }
    /// Changes the display size (the next event reports the resize when scripted).
    void setSize(int width, int height);

  private:
    int width_;
    int height_;
    CellScreen screen_;
    bool presented_ = false;
    std::size_t lastCellsSent_ = 0;
    unsigned long presentCount_ = 0;
    bool shutDown_ = false;
    Script script_;
};

}  // namespace forms

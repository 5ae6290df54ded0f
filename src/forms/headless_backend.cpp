// The headless backend and its script.
#include "forms/headless_backend.h"

#include <algorithm>

#include "forms/cp437.h"
#include "forms/text_wrap.h"

namespace forms {

Script& Script::event(Event event) {
    steps_.emplace_back(event);
    return *this;
}

// The flags stay false, because the designated initializer leaves the members it does not name at
// their defaults.
Script& Script::key(KeyEvent::Key code) { return event(KeyEvent{.code = code}); }

Script& Script::alt(char letter) {
    return event(KeyEvent{
        .code = KeyEvent::Key::Char, .ch = static_cast<std::uint8_t>(letter), .alt = true});
}

Script& Script::ctrl(KeyEvent::Key code) { return event(KeyEvent{.code = code, .ctrl = true}); }

Script& Script::backTab() { return event(KeyEvent{.code = KeyEvent::Key::BackTab, .shift = true}); }

// One step per byte rather than per character, so text outside ASCII must be given as CP437 bytes;
// a UTF-8 "é" would arrive as two keys.
Script& Script::type(std::string_view text) {
    for (char c : text) {
        event(KeyEvent{.code = KeyEvent::Key::Char, .ch = static_cast<std::uint8_t>(c)});
    }
    return *this;
}

Script& Script::click(int x, int y) {
    event(MouseEvent{.action = MouseEvent::Action::Press, .x = x, .y = y});
    return event(MouseEvent{.action = MouseEvent::Action::Release, .x = x, .y = y});
}

// Queues four events: press, release, double-click, release. The program therefore handles an
// ordinary click at (x, y) before the double-click reaches it.
Script& Script::doubleClick(int x, int y) {
    click(x, y);
    event(MouseEvent{.action = MouseEvent::Action::DoubleClick, .x = x, .y = y});
    return event(MouseEvent{.action = MouseEvent::Action::Release, .x = x, .y = y});
}

// Button 0 replaces the default of 1, so a wheel step does not look like the left button.
Script& Script::wheel(int x, int y, bool down) {
    return event(
        MouseEvent{.action = down ? MouseEvent::Action::WheelDown : MouseEvent::Action::WheelUp,
                   .x = x,
                   .y = y,
                   .button = 0});
}

Script& Script::resize(int width, int height) {
    return event(ResizeEvent{.width = width, .height = height});
}

Script& Script::check(Check check) {
    steps_.emplace_back(std::move(check));
    return *this;
}

// The script must not be empty: `front` on an empty deque is undefined. `nextEvent` tests `empty`
// first, and `escapePressed` has peeked at the step.
std::variant<Event, Script::Check> Script::next() {
    auto step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

HeadlessBackend::HeadlessBackend(int width, int height)
    : width_(width), height_(height), screen_(width, height) {}

void HeadlessBackend::present(const CellScreen& screen) {
    std::size_t sent = 0;
    // The first present and a change of size count as sending every cell, 2000 for 80 by 25. Equal
    // sizes also let the loops below use the same coordinates on both screens.
    if (!presented_ || screen.width() != screen_.width() || screen.height() != screen_.height()) {
        sent = static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height());
        screen_ = screen;
    } else {
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                if (!(screen.at(x, y) == screen_.at(x, y))) {
                    screen_.at(x, y) = screen.at(x, y);
                    ++sent;
                }
            }
        }
    }
    presented_ = true;
    lastCellsSent_ = sent;
    ++presentCount_;
}

void HeadlessBackend::presentNotice(std::string_view text) {
    CellScreen notice(std::max(1, width_), std::max(1, height_));  // blank, grey on black
    const auto lines = wrapText(text, notice.width());
    // Lines that do not fit the height are dropped.
    for (int y = 0; y < static_cast<int>(lines.size()) && y < notice.height(); ++y) {
        const std::string& line = lines[static_cast<std::size_t>(y)];
        for (std::size_t i = 0; i < line.size(); ++i) {
            notice.put(static_cast<int>(i), y, static_cast<std::uint8_t>(line[i]), Cell{}.attr);
        }
    }
    // Going through `present` makes a notice count in `presentCount` and `lastCellsSent` like any
    // other screen.
    present(notice);
}

Event HeadlessBackend::nextEvent() {
    for (;;) {
        // Tested again after each check, so a script that ends in a check runs it and then throws.
        if (script_.empty()) {
            throw ScriptExhausted();
        }
        auto step = script_.next();
        if (auto* check = std::get_if<Script::Check>(&step)) {
            (*check)();
            continue;
        }
        Event event = std::get<Event>(step);
        if (const auto* resize = std::get_if<ResizeEvent>(&event)) {
            // The size changes before the event is handed over, so a handler that asks for `width`
            // or `height` gets the new values. `screen_` keeps its old size until the next
            // present.
            setSize(resize->width, resize->height);
        }
        return event;
    }
}

// Looks at the front step alone and takes it just when it is Esc. With a check queued before the
// Esc the answer is false, and the check stays for `nextEvent` to run.
bool HeadlessBackend::escapePressed() {
    const auto* step = script_.peek();
    const Event* event = step != nullptr ? std::get_if<Event>(step) : nullptr;
    if (event == nullptr || !isEscapeKey(*event)) {
        return false;
    }
    script_.next();
    return true;
}

std::string HeadlessBackend::row(int y) const { return cp437ToUtf8(screen_.row(y)); }

std::vector<std::string> HeadlessBackend::rows(int left, int top, int width, int count) const {
    std::vector<std::string> result;
    for (int y = top; y < top + count; ++y) {
        std::string bytes;
        for (int x = left; x < left + width; ++x) {
            // Cells outside the screen read as blanks, so a block that reaches past an edge still
            // gives `count` rows of `width` characters.
            bytes.push_back(screen_.contains(x, y) ? static_cast<char>(screen_.at(x, y).ch) : ' ');
        }
        result.push_back(cp437ToUtf8(bytes));
    }
    return result;
}

void HeadlessBackend::setSize(int width, int height) {
    width_ = width;
    height_ = height;
}

}  // namespace forms

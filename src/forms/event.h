// Input events as values: keys, mouse actions and terminal resizes.
#pragma once

#include <cstdint>
#include <variant>

namespace forms {

/// A key press. Printable keys carry their byte in `ch` with `code == Key::Char`.
struct KeyEvent {
    enum class Key : std::uint8_t {
        Char,
        Enter,
        Esc,
        Tab,
        BackTab,
        Backspace,
        Delete,
        Insert,
        Up,
        Down,
        Left,
        Right,
        PageUp,
        PageDown,
        Home,
        End,
        F1,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12,
    };
    Key code = Key::Char;
    std::uint8_t ch = 0;  ///< for Key::Char: the character (ASCII letters as typed)
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

/// A mouse action at a screen cell (column x, row y, from 0).
struct MouseEvent {
    enum class Action : std::uint8_t { Press, Release, DoubleClick, WheelUp, WheelDown };
    Action action = Action::Press;
    int x = 0;
    int y = 0;
    int button = 1;  ///< 1 left, 2 middle, 3 right
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

/// The terminal changed size.
struct ResizeEvent {
    int width = 80;
    int height = 25;
    friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

using Event = std::variant<KeyEvent, MouseEvent, ResizeEvent>;

/// Whether `event` is the Esc key alone (neither Alt nor Ctrl with it): the key that stops
/// the work in progress.
inline bool isEscapeKey(const Event& event) {
    const auto* key = std::get_if<KeyEvent>(&event);
    return key != nullptr && key->code == KeyEvent::Key::Esc && !key->alt && !key->ctrl;
}

}  // namespace forms

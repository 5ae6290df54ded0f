#include "forms/terminal/input_decoder.h"

#include <charconv>
#include <vector>

#include "forms/cp437.h"

namespace forms::terminal {

namespace {

using Key = KeyEvent::Key;

constexpr std::uint8_t kEsc = 0x1B;
// Longer parameter strings come from no key or mouse report; they are skipped.
constexpr std::size_t kMaxParams = 32;
// Mouse reports beyond this are taken as broken.
constexpr int kMaxCoordinate = 10000;

// Splits "1;5" into numbers; an empty field is -1, a field that is not a number is -2.
std::vector<int> numbers(const std::string& text) {
    std::vector<int> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        const std::string field = text.substr(start, end == std::string::npos ? end : end - start);
        int value = -1;
        if (!field.empty()) {
            const auto [ptr, ec] =
                std::from_chars(field.data(), field.data() + field.size(), value);
            if (ec != std::errc() || ptr != field.data() + field.size()) {
                value = -2;
            }
        }
        result.push_back(value);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return result;
}

// The key of "CSI n ~".
std::optional<Key> tildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return Key::Home;
        case 2:
            return Key::Insert;
        case 3:
            return Key::Delete;
        case 4:
        case 8:
            return Key::End;
        case 5:
            return Key::PageUp;
        case 6:
            return Key::PageDown;
        case 11:
            return Key::F1;
        case 12:
            return Key::F2;
        case 13:
            return Key::F3;
        case 14:
            return Key::F4;
        case 15:
            return Key::F5;
        case 17:
            return Key::F6;
        case 18:
            return Key::F7;
        case 19:
            return Key::F8;
        case 20:
            return Key::F9;
        case 21:
            return Key::F10;
        case 23:
            return Key::F11;
        case 24:
            return Key::F12;
        default:
            return std::nullopt;
    }
}

// The key of a final letter shared by CSI and SS3 ("CSI A", "SS3 A", "CSI 1;5S", "SS3 P").
std::optional<Key> letterKey(char final) {
    switch (final) {
        case 'A':
            return Key::Up;
        case 'B':
            return Key::Down;
        case 'C':
            return Key::Right;
        case 'D':
            return Key::Left;
        case 'H':
            return Key::Home;
        case 'F':
            return Key::End;
        case 'P':
            return Key::F1;
        case 'Q':
            return Key::F2;
        case 'R':
            return Key::F3;
        case 'S':
            return Key::F4;
        default:
            return std::nullopt;
    }
}

// The arrow of rxvt's lower-case finals ("CSI a" Shift+Up, "SS3 b" Ctrl+Down): the keys of
// the upper-case letters.
std::optional<Key> rxvtArrow(char final) {
    if (final < 'a' || final > 'd') {
        return std::nullopt;
    }
    return letterKey(static_cast<char>(final - 'a' + 'A'));
}

// xterm's modifier parameters for the modifiers that rxvt spells in a sequence's final byte.
constexpr int kShiftModifier = 2;
constexpr int kCtrlModifier = 5;
constexpr int kCtrlShiftModifier = 6;

}  // namespace

void InputDecoder::addSequence(const std::string& bytes, const KeyEvent& key) {
    if (bytes.size() < 2 || static_cast<std::uint8_t>(bytes[0]) != kEsc) {
        return;
    }
    for (auto& [known, event] : sequences_) {
        if (known == bytes) {
            event = key;
            return;
        }
    }
    sequences_.emplace_back(bytes, key);
}

void InputDecoder::feed(const std::string& bytes, Clock::time_point at) {
    for (const char c : bytes) {
        feed(static_cast<std::uint8_t>(c), at);
    }
}

void InputDecoder::feed(std::uint8_t byte, Clock::time_point at) {
    if (escapeHeld_ && at - escapeAt_ >= kEscapeLetterTime) {
        escapeHeld_ = false;  // the wait for the letter after Esc has passed
    }
    if (state_ == State::Esc || state_ == State::Csi || state_ == State::CsiLinuxF ||
        state_ == State::Ss3) {
        raw_.push_back(static_cast<char>(byte));
        if (matchSequence()) {
            return;
        }
    }
    switch (state_) {
        case State::Ground:
            ground(byte);
            break;
        case State::Esc:
            escape(byte);
            break;
        case State::Csi:
            csi(byte);
            break;
        case State::CsiLinuxF:
            // The Linux console's F1..F5: ESC [ [ A..E.
            reset();
            if (byte >= 'A' && byte <= 'E') {
                key(static_cast<Key>(static_cast<int>(Key::F1) + (byte - 'A')));
            } else if (byte < 0x20 || byte == 0x7F) {
                ground(byte);
            }
            break;
        case State::Ss3:
            ss3(byte);
            break;
        case State::MouseX10:
            mouseX10(byte);
            break;
        case State::Utf8:
            utf8(byte);
            break;
    }
}

void InputDecoder::timeoutElapsed(Clock::time_point at) {
    if (altPrefix_ && (state_ == State::Esc || params_.empty())) {
        plainEsc();  // the first of two Escs
    }
    switch (state_) {
        case State::Esc:
            // A lone Esc: the Esc key, and a letter typed soon after it is still Alt+letter.
            plainEsc();
            reset();
            escapeHeld_ = true;
            escapeAt_ = at;
            return;
        case State::Csi:
            if (params_.empty() && !csiBroken_) {
                character('[', true);
            }
            break;
        case State::Ss3:
            if (params_.empty()) {
                character('O', true);
            }
            break;
        default:
            break;
    }
    reset();
}

std::optional<Event> InputDecoder::next() {
    if (events_.empty()) {
        return std::nullopt;
    }
    Event event = events_.front();
    events_.pop_front();
    return event;
}

bool InputDecoder::matchSequence() {
    for (const auto& [bytes, event] : sequences_) {
        if (bytes == raw_) {
            const KeyEvent found = event;
            emit(found);
            reset();
            return true;
        }
    }
    return false;
}

void InputDecoder::emit(KeyEvent event) {
    if (altPrefix_) {
        // rxvt sends Alt with a cursor key as Esc before the key's sequence; before any other
        // key the Esc is a key of its own (Esc typed twice, then F10, all in one read).
        const bool cursorKey = event.code >= Key::Up && event.code <= Key::End;
        if (cursorKey) {
            event.alt = true;
        } else {
            plainEsc();
        }
    }
    events_.emplace_back(event);
}

void InputDecoder::plainEsc() {
    KeyEvent event;
    event.code = Key::Esc;
    events_.emplace_back(event);
}

void InputDecoder::reset() {
    state_ = State::Ground;
    params_.clear();
    raw_.clear();
    altPrefix_ = false;
    mouseBytes_.clear();
    utf8Value_ = 0;
    utf8Remaining_ = 0;
    csiBroken_ = false;
}

void InputDecoder::key(Key code, int modifiers) {
    // xterm's modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
    const int bits = modifiers > 1 ? modifiers - 1 : 0;
    KeyEvent event;
    event.code = code;
    event.shift = (bits & 1) != 0;
    event.alt = (bits & (2 | 8)) != 0;
    event.ctrl = (bits & 4) != 0;
    emit(event);
}

void InputDecoder::character(std::uint8_t ch, bool alt, bool ctrl) {
    KeyEvent event;
    event.code = Key::Char;
    event.ch = ch;
    event.alt = alt;
    event.ctrl = ctrl;
    events_.emplace_back(event);
}

void InputDecoder::ground(std::uint8_t byte) {
    if (escapeHeld_) {
        escapeHeld_ = false;
        if (byte >= 0x20 && byte < 0x7F) {
            character(byte, true);  // Esc, then the letter
            return;
        }
    }
    if (byte == kEsc) {
        state_ = State::Esc;
        raw_.assign(1, static_cast<char>(kEsc));
    } else if (byte == '\r' || byte == '\n') {
        key(Key::Enter);
    } else if (byte == '\t') {
        key(Key::Tab);
    } else if (byte == 0x7F || byte == 0x08) {
        key(Key::Backspace);
    } else if (byte >= 0x01 && byte <= 0x1A) {
        // Ctrl+letter, Ctrl+C among them: raw mode makes it a key, not an interrupt.
        character(static_cast<std::uint8_t>('a' + byte - 1), false, true);
    } else if (byte >= 0x20 && byte < 0x7F) {
        character(byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::Utf8;
        utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        utf8Value_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
        utf8Minimum_ = byte >= 0xF0 ? 0x10000 : byte >= 0xE0 ? 0x800 : 0x80;
    }
    // Everything else (NUL, the other control bytes, stray UTF-8 continuation bytes) is no key.
}

void InputDecoder::escape(std::uint8_t byte) {
    if (byte == '[') {
        state_ = State::Csi;
        return;
    }
    if (byte == 'O') {
        state_ = State::Ss3;
        return;
    }
    // Whatever follows, an Esc before this one's is a key of its own.
    if (altPrefix_) {
        plainEsc();
    }
    if (byte == kEsc) {
        // Esc twice: Alt with the key whose sequence the second begins (rxvt's Alt+Down is
        // Esc Esc [ B), or, when no sequence follows, two Esc keys.
        altPrefix_ = true;
        raw_.assign(1, static_cast<char>(kEsc));
    } else if (byte >= 0x20 && byte < 0x7F) {
        reset();
        character(byte, true);
    } else {
        reset();
        plainEsc();
        ground(byte);
    }
}

void InputDecoder::csi(std::uint8_t byte) {
    if (params_.empty() && !csiBroken_ && byte == 'M') {
        state_ = State::MouseX10;
        return;
    }
    if (params_.empty() && !csiBroken_ && byte == '[') {
        state_ = State::CsiLinuxF;
        return;
    }
    if (byte == '$' && !csiBroken_ && !params_.empty() &&
        params_.find_first_not_of("0123456789") == std::string::npos) {
        finishCsi('$');  // rxvt's Shift with a "CSI n ~" key
        reset();
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() >= kMaxParams) {
            csiBroken_ = true;
            params_.clear();
        } else if (!csiBroken_) {
            params_.push_back(static_cast<char>(byte));
        }
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        const bool broken = csiBroken_;
        if (!broken) {
            finishCsi(static_cast<char>(byte));
        }
        reset();
        return;
    }
    // A control byte or a non-ASCII byte breaks the sequence off; the byte itself counts.
    reset();
    ground(byte);
}

void InputDecoder::finishCsi(char final) {
    if (!params_.empty() && params_.front() == '<') {
        finishSgrMouse(final);
        return;
    }
    if (params_.find_first_not_of("0123456789;") != std::string::npos) {
        return;  // a private or intermediate form that no key sends
    }
    const std::vector<int> args = numbers(params_);
    const int first = args.empty() ? -1 : args[0];
    const int modifiers = args.size() >= 2 ? args[1] : 1;
    if (first == -2 || modifiers < -1 || modifiers > 16 || args.size() > 2) {
        return;
    }
    if (final == 'Z') {
        if (params_.empty()) {
            key(Key::BackTab);
        }
        return;
    }
    if (final == '~') {
        if (const auto code = tildeKey(first)) {
            key(*code, modifiers);
        }
        return;
    }
    if (final == '$' || final == '^' || final == '@') {
        // rxvt's modified "CSI n ~" keys: Shift ends them in $, Ctrl in ^, both in @.
        const auto code = tildeKey(first);
        if (code && args.size() == 1) {
            key(*code, final == '$'   ? kShiftModifier
                       : final == '^' ? kCtrlModifier
                                      : kCtrlShiftModifier);
        }
        return;
    }
    if (params_.empty()) {
        if (const auto arrow = rxvtArrow(final)) {
            key(*arrow, kShiftModifier);
            return;
        }
    }
    // "CSI A" or "CSI 1;5A": a letter key, the first number 1 (or none) when modified.
    if (first == -1 || first == 1) {
        if (const auto code = letterKey(final)) {
            key(*code, modifiers);
        }
    }
}

void InputDecoder::finishSgrMouse(char final) {
    if (final != 'M' && final != 'm') {
        return;
    }
    const std::vector<int> args = numbers(params_.substr(1));
    if (args.size() != 3) {
        return;
    }
    const int buttons = args[0];
    const int x = args[1];
    const int y = args[2];
    if (buttons < 0 || x < 1 || y < 1 || x > kMaxCoordinate || y > kMaxCoordinate) {
        return;
    }
    MouseEvent event;
    event.x = x - 1;
    event.y = y - 1;
    if ((buttons & 32) != 0) {
        return;  // motion: not asked for, not reported
    }
    if ((buttons & 64) != 0) {
        if (final != 'M' || (buttons & 3) > 1) {
            return;  // horizontal wheels and wheel "releases" are no action
        }
        event.action =
            (buttons & 3) == 0 ? MouseEvent::Action::WheelUp : MouseEvent::Action::WheelDown;
        event.button = 0;
        events_.emplace_back(event);
        return;
    }
    if ((buttons & 3) == 3 || buttons >= 128) {
        return;
    }
    event.button = (buttons & 3) + 1;
    event.action = final == 'M' ? MouseEvent::Action::Press : MouseEvent::Action::Release;
    events_.emplace_back(event);
}

void InputDecoder::ss3(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9' && params_.size() < 2) {
        params_.push_back(static_cast<char>(byte));  // a modifier, as some terminals send it
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        const int modifiers = params_.empty() ? 1 : std::stoi(params_);
        if (byte == 'M') {
            key(Key::Enter, modifiers);  // the keypad's Enter
        } else if (const auto arrow =
                       params_.empty() ? rxvtArrow(static_cast<char>(byte)) : std::nullopt) {
            key(*arrow, kCtrlModifier);
        } else if (const auto code = letterKey(static_cast<char>(byte))) {
            key(*code, modifiers);
        }
        reset();
        return;
    }
    reset();
    ground(byte);
}

void InputDecoder::mouseX10(std::uint8_t byte) {
    mouseBytes_.push_back(static_cast<char>(byte));
    if (mouseBytes_.size() < 3) {
        return;
    }
    const int buttons = static_cast<std::uint8_t>(mouseBytes_[0]) - 32;
    const int x = static_cast<std::uint8_t>(mouseBytes_[1]) - 33;
    const int y = static_cast<std::uint8_t>(mouseBytes_[2]) - 33;
    reset();
    if (buttons < 0 || x < 0 || y < 0 || (buttons & 32) != 0) {
        return;
    }
    MouseEvent event;
    event.x = x;
    event.y = y;
    if ((buttons & 64) != 0) {
        if ((buttons & 3) > 1) {
            return;
        }
        event.action =
            (buttons & 3) == 0 ? MouseEvent::Action::WheelUp : MouseEvent::Action::WheelDown;
        event.button = 0;
    } else if ((buttons & 3) == 3) {
        event.action = MouseEvent::Action::Release;
        event.button = lastX10Button_;
    } else {
        event.action = MouseEvent::Action::Press;
        event.button = (buttons & 3) + 1;
        lastX10Button_ = event.button;
    }
    events_.emplace_back(event);
}

void InputDecoder::utf8(std::uint8_t byte) {
    if ((byte & 0xC0) != 0x80) {
        reset();
        ground(byte);
        return;
    }
    utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
    if (--utf8Remaining_ > 0) {
        return;
    }
    const char32_t value = utf8Value_;
    const bool overlong = value < utf8Minimum_;
    reset();
    // A character typed in the terminal's UTF-8 is the code page byte that shows it; an
    // overlong form is no character at all.
    if (const auto ch = overlong ? std::nullopt : unicodeToCp437(value)) {
        character(*ch);
    }
}

void addTerminfoKeys(InputDecoder& decoder,
                     const std::function<std::string(const char*)>& capability) {
    struct Named {
        const char* name;
        Key code;
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
    };
    static constexpr Named kNamed[] = {
        {"kcuu1", Key::Up},
        {"kcud1", Key::Down},
        {"kcub1", Key::Left},
        {"kcuf1", Key::Right},
        {"khome", Key::Home},
        {"kend", Key::End},
        {"kpp", Key::PageUp},
        {"knp", Key::PageDown},
        {"kich1", Key::Insert},
        {"kdch1", Key::Delete},
        {"kcbt", Key::BackTab},
        {"kent", Key::Enter},
        {"kri", Key::Up, true},
        {"kind", Key::Down, true},
        {"kLFT", Key::Left, true},
        {"kRIT", Key::Right, true},
        {"kUP3", Key::Up, false, false, true},
        {"kDN3", Key::Down, false, false, true},
        {"kUP5", Key::Up, false, true},
        {"kDN5", Key::Down, false, true},
    };
    const auto add = [&](const char* name, Key code, bool shift, bool ctrl, bool alt) {
        KeyEvent event;
        event.code = code;
        event.shift = shift;
        event.ctrl = ctrl;
        event.alt = alt;
        decoder.addSequence(capability(name), event);
    };
    for (const Named& named : kNamed) {
        add(named.name, named.code, named.shift, named.ctrl, named.alt);
    }
    // terminfo numbers the modified function keys on: F13..F24 are Shift+F1..F12, F25..F36
    // Ctrl, F37..F48 Ctrl+Shift, F49..F60 Alt.
    for (int group = 0; group < 5; ++group) {
        for (int n = 1; n <= 12; ++n) {
            const std::string name = "kf" + std::to_string(group * 12 + n);
            const Key code = static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
            add(name.c_str(), code, group == 1 || group == 3, group == 2 || group == 3, group == 4);
        }
    }
}

}  // namespace forms::terminal

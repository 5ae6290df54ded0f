// A small program on the terminal backend for the terminal tests and benchmarks: it presents
// a fixed screen (a double frame, the ░ fill, several colours, the code page's pictures) and
// lists every event it receives, until Q is typed; a terminal smaller than the screen shows
// the program's notice instead.
//   --first-frame  ends right after the first screen is shown
//   --fail         ends after the first screen as the program's error report does: the
//                  terminal handed back, a message on the console, exit code 255
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "forms/cell_screen.h"
#include "forms/terminal/terminal_backend.h"

namespace {

using forms::CellScreen;
using forms::Event;
using forms::KeyEvent;
using forms::MouseEvent;
using forms::ResizeEvent;

constexpr std::uint8_t kFill = 0x17;
constexpr std::uint8_t kFrame = 0x1F;
constexpr std::uint8_t kStatus = 0x30;
constexpr int kLogTop = 11;
constexpr int kLogRows = 5;
constexpr const char* kTooSmallNotice = "Tandril needs a terminal of at least 80x25 characters.";

void text(CellScreen& screen, int x, int y, const std::string& s, std::uint8_t attr) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        screen.put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(s[i]), attr);
    }
}

std::string keyName(const KeyEvent& key) {
    static const char* const kNames[] = {
        "Char",   "Enter", "Esc",  "Tab",  "BackTab", "Backspace", "Delete",
        "Insert", "Up",    "Down", "Left", "Right",   "PageUp",    "PageDown",
        "Home",   "End",   "F1",   "F2",   "F3",      "F4",        "F5",
        "F6",     "F7",    "F8",   "F9",   "F10",     "F11",       "F12"};
    std::string name = kNames[static_cast<int>(key.code)];
    if (key.code == KeyEvent::Key::Char) {
        char code[16];
        if (key.ch >= 0x20 && key.ch < 0x7F) {
            std::snprintf(code, sizeof code, " %02X '%c'", key.ch, key.ch);
        } else {
            std::snprintf(code, sizeof code, " %02X", key.ch);
        }
        name.append(code);
    }
    return name + (key.alt ? " alt" : "") + (key.ctrl ? " ctrl" : "") + (key.shift ? " shift" : "");
}

std::string eventText(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        return "Key " + keyName(*key);
    }
    if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
        static const char* const kActions[] = {"Press", "Release", "DoubleClick", "WheelUp",
                                               "WheelDown"};
        return std::string("Mouse ") + kActions[static_cast<int>(mouse->action)] + " " +
               std::to_string(mouse->x) + "," + std::to_string(mouse->y) + " button " +
               std::to_string(mouse->button);
    }
    const auto& size = std::get<ResizeEvent>(event);
    return "Resize " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

CellScreen fixedScreen() {
    CellScreen screen(80, 25);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            screen.put(x, y, 176, kFill);
        }
    }
    text(screen, 0, 0, std::string(80, ' '), 0x70);
    text(screen, 2, 0, "Terminal demo", 0x70);
    // A double frame with a single divider, as the program's boxes have them.
    const int left = 8;
    const int top = 3;
    const int right = 71;
    const int bottom = 18;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            screen.put(x, y, ' ', kFrame);
        }
        screen.put(left, y, 186, kFrame);
        screen.put(right, y, 186, kFrame);
    }
    for (int x = left + 1; x < right; ++x) {
        screen.put(x, top, 205, kFrame);
        screen.put(x, bottom, 205, kFrame);
        screen.put(x, top + 5, 196, kFrame);
    }
    screen.put(left, top, 201, kFrame);
    screen.put(right, top, 187, kFrame);
    screen.put(left, bottom, 200, kFrame);
    screen.put(right, bottom, 188, kFrame);
    screen.put(left, top + 5, 199, kFrame);
    screen.put(right, top + 5, 182, kFrame);
    // Every foreground on black and every background under black text, then named pairs.
    for (int c = 0; c < 16; ++c) {
        screen.put(left + 2 + c, top + 1, 'A' + c, static_cast<std::uint8_t>(c));
        screen.put(left + 2 + c, top + 2, 'a' + c, static_cast<std::uint8_t>(c << 4));
    }
    text(screen, left + 20, top + 1, "Yellow on red", 0x4E);
    text(screen, left + 20, top + 2, "Black on grey", 0x70);
    text(screen, left + 36, top + 1, "White on green", 0x2F);
    // The code page's pictures: smileys, heart, block, house; byte 0 is a blank.
    const std::uint8_t pictures[] = {0x01, 0x02, 0x03, 0xDB, 0x7F, 0x00, 0xB2, 0xB1};
    for (std::size_t i = 0; i < sizeof pictures; ++i) {
        screen.put(left + 2 + static_cast<int>(i), top + 3, pictures[i], kFrame);
    }
    text(screen, left + 2, top + 4, "Type keys or click; Q ends.", kFrame);
    text(screen, 0, 24, std::string(80, ' '), kStatus);
    text(screen, 1, 24, "No event yet", kStatus);
    return screen;
}

void showEvent(CellScreen& screen, std::vector<std::string>& log, int number, const Event& event) {
    std::string line = "#";
    line.append(std::to_string(number)).append(" ").append(eventText(event));
    log.push_back(line);
    if (log.size() > static_cast<std::size_t>(kLogRows)) {
        log.erase(log.begin());
    }
    for (int i = 0; i < kLogRows; ++i) {
        std::string row =
            i < static_cast<int>(log.size()) ? log[static_cast<std::size_t>(i)] : std::string();
        row.resize(60, ' ');
        text(screen, 10, kLogTop + i, row, kFrame);
    }
    std::string status = line;
    status.resize(78, ' ');
    text(screen, 1, 24, status, kStatus);
}

// The screen, or the notice while the terminal cannot hold it.
void show(forms::terminal::TerminalBackend& backend, const CellScreen& screen) {
    if (backend.width() < screen.width() || backend.height() < screen.height()) {
        backend.presentNotice(kTooSmallNotice);
    } else {
        backend.present(screen);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    try {
        forms::terminal::TerminalBackend backend;
        CellScreen screen = fixedScreen();
        show(backend, screen);
        if (option == "--first-frame") {
            return 0;
        }
        if (option == "--fail") {
            backend.shutdown();
            std::fputs("Terminal demo: error report after the terminal was handed back\n", stderr);
            return 255;
        }
        std::vector<std::string> log;
        int number = 0;
        while (true) {
            const Event event = backend.nextEvent();
            if (const auto* key = std::get_if<KeyEvent>(&event);
                key != nullptr && key->code == KeyEvent::Key::Char && key->ch == 'Q' && !key->alt &&
                !key->ctrl) {
                break;
            }
            showEvent(screen, log, ++number, event);
            show(backend, screen);
        }
        backend.shutdown();
        std::puts("Terminal demo ended.");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Terminal demo: %s\n", error.what());
        return 1;
    }
}

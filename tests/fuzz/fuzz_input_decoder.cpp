// The terminal input decoder under arbitrary bytes, with the short wait after an unfinished
// sequence passing at points the input chooses. Every event must be one the toolkit can take:
// a key code in range, a character only on Char keys, Ctrl only with a letter, mouse cells not
// negative and within the decoder's bound, a known button; and the decoder holds only a
// bounded amount between events.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "forms/terminal/input_decoder.h"
#include "fuzz_support.h"

namespace {

using forms::KeyEvent;
using forms::MouseEvent;

// The largest cell a mouse report may name (the decoder drops reports beyond it).
constexpr int kMaxCell = 10000;
// One byte finishes at most two Escs that began no sequence and the key that follows them
// (Esc Esc Ctrl+X).
constexpr int kMaxEventsPerByte = 3;
// The wait after an unfinished sequence finishes at most the first of two Escs and what the
// second one began.
constexpr int kMaxEventsPerWait = 2;
// The input byte that stands for "no more bytes came in time".
constexpr std::uint8_t kTimeoutMark = 0xFF;

void checkKey(const KeyEvent& key) {
    fuzz::require(key.code <= KeyEvent::Key::F12, "key code out of range");
    if (key.code == KeyEvent::Key::Char) {
        if (key.ctrl) {
            fuzz::require(key.ch >= 'a' && key.ch <= 'z', "Ctrl with a character not a letter");
        }
        if (key.alt) {
            fuzz::require(key.ch >= 0x20 && key.ch < 0x7F, "Alt with a character not printable");
        }
        fuzz::require(key.ch != 0, "Char key without a character");
    } else {
        fuzz::require(key.ch == 0, "a character on a key that is not Char");
    }
    if (key.code == KeyEvent::Key::BackTab) {
        fuzz::require(!key.alt && !key.ctrl, "BackTab with Alt or Ctrl");
    }
}

void checkMouse(const MouseEvent& mouse) {
    fuzz::require(mouse.action <= MouseEvent::Action::WheelDown, "mouse action out of range");
    fuzz::require(mouse.x >= 0 && mouse.y >= 0, "mouse cell negative");
    fuzz::require(mouse.x < kMaxCell && mouse.y < kMaxCell, "mouse cell beyond the bound");
    const bool wheel = mouse.action == MouseEvent::Action::WheelUp ||
                       mouse.action == MouseEvent::Action::WheelDown;
    if (wheel) {
        fuzz::require(mouse.button == 0, "wheel with a button");
    } else {
        fuzz::require(mouse.button >= 1 && mouse.button <= 3, "mouse button out of range");
    }
    fuzz::require(mouse.action != MouseEvent::Action::DoubleClick,
                  "a double-click straight from the decoder");
}

// Takes every queued event; returns how many there were.
int drain(forms::terminal::InputDecoder& decoder) {
    int count = 0;
    while (auto event = decoder.next()) {
        ++count;
        if (const auto* key = std::get_if<KeyEvent>(&*event)) {
            checkKey(*key);
        } else if (const auto* mouse = std::get_if<MouseEvent>(&*event)) {
            checkMouse(*mouse);
        } else {
            fuzz::require(false, "a resize from the input decoder");
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forms::terminal::InputDecoder decoder;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == kTimeoutMark && i + 1 < size && data[i + 1] == kTimeoutMark) {
            // Two marks: the wait passes here (a single 0xFF stays a byte of the input).
            ++i;
            const bool wasPending = decoder.pending();
            decoder.timeoutElapsed();
            fuzz::require(!decoder.pending(), "still pending after the wait passed");
            // At most two: after two Escs, the first one's Esc key and what the second began
            // (Esc, or Alt with the introducer: Esc Esc O is Esc, then Alt+O).
            const int events = drain(decoder);
            fuzz::require(events <= kMaxEventsPerWait, "too many events from the wait");
            fuzz::require(wasPending || events == 0, "an event from the wait with nothing begun");
            continue;
        }
        decoder.feed(data[i]);
        fuzz::require(drain(decoder) <= kMaxEventsPerByte, "too many events from one byte");
    }
    decoder.timeoutElapsed();
    fuzz::require(!decoder.pending(), "still pending at the end");
    drain(decoder);
    return 0;
}

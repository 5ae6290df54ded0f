// The terminal's input bytes as key and mouse events, without a terminal.
#include "forms/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace forms {

// Readable failures: the event that came, not its bytes.
void PrintTo(const KeyEvent& key, std::ostream* out) {
    *out << "Key(" << static_cast<int>(key.code) << " ch=" << static_cast<int>(key.ch)
         << (key.alt ? " alt" : "") << (key.ctrl ? " ctrl" : "") << (key.shift ? " shift" : "")
         << ")";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// event type.
void PrintTo(const MouseEvent& mouse, std::ostream* out) {
    *out << "Mouse(" << static_cast<int>(mouse.action) << " " << mouse.x << "," << mouse.y << " b"
         << mouse.button << ")";
}

void PrintTo(const ResizeEvent& size, std::ostream* out) {
    *out << "Resize(" << size.width << "x" << size.height << ")";
}

}  // namespace forms

namespace forms::terminal {
namespace {

using Key = KeyEvent::Key;
using Action = MouseEvent::Action;

// The flags go by position as alt, ctrl, shift: key(Key::F4, false, true) is Ctrl+F4. Swapping the
// order would silently change what the tables below expect.
KeyEvent key(Key code, bool alt = false, bool ctrl = false, bool shift = false) {
    KeyEvent event;
    event.code = code;
    event.alt = alt;
    event.ctrl = ctrl;
    event.shift = shift;
    return event;
}

// Shift has no parameter because a shifted letter arrives as its own character: 'X', not 'x' with
// shift. The cast keeps code page bytes above 0x7F, such as '\x82', positive where char is signed.
KeyEvent chr(char ch, bool alt = false, bool ctrl = false) {
    KeyEvent event = key(Key::Char, alt, ctrl);
    event.ch = static_cast<std::uint8_t>(ch);
    return event;
}

// Cells count from 0 here, while the terminal's reports count from 1. Wheel events are expected
// with button 0, so those rows must pass it explicitly.
MouseEvent mouse(Action action, int x, int y, int button = 1) {
    return MouseEvent{action, x, y, button};
}

// Takes events until next() gives nullopt, which means that none is ready, not that no bytes are
// held: an unfinished sequence stays in the decoder and can still complete after a later feed.
std::vector<Event> drain(InputDecoder& decoder) {
    std::vector<Event> events;
    while (auto event = decoder.next()) {
        events.push_back(*event);
    }
    return events;
}

// One row of a table: the input bytes and the events expected from them, in order. The bytes are a
// std::string so that a row can contain a NUL.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<Event> events;
};

// Names the row in test output, so that raw escape sequences are not written to the terminal of
// whoever runs the tests.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Adds nothing to the base but the parameter type; the key, mouse and junk tables all run through
// the one test body below.
class TerminalInputDecoderTable : public testing::TestWithParam<Case> {};

// Each byte string fed whole, then the same bytes one at a time with a "timeout" nowhere in
// between: the result must not depend on how the terminal's reads split the sequence.
TEST_P(TerminalInputDecoderTable, DecodesCompleteInput) {
    const Case& c = GetParam();
    InputDecoder whole;
    whole.feed(c.bytes);
    // Complete input must leave nothing waiting for a timeout. An undecided tail would otherwise
    // go unnoticed, since drain() does not report it.
    EXPECT_FALSE(whole.pending());
    EXPECT_EQ(drain(whole), c.events);

    InputDecoder split;
    std::vector<Event> events;
    // Draining after each byte also catches an event given too early, for instance an Esc key
    // before the rest of its sequence has come.
    for (const char byte : c.bytes) {
        split.feed(static_cast<std::uint8_t>(byte));
        for (const Event& event : drain(split)) {
            events.push_back(event);
        }
    }
    EXPECT_EQ(events, c.events);
}

// A separate string also ends the hex escape: in "\x1bf" the f would be read as another hex digit.
const std::string kEsc = "\x1b";

// In the "1;5" forms the second number is 1 plus the modifier bits shift 1, alt 2 and ctrl 4, so 5
// is ctrl, 3 alt and 2 shift. A control byte is its letter's place in the alphabet: 0x18 is 24,
// Ctrl+X. After two Escs the next bytes decide: a letter takes the second as Alt, an arrow takes
// both as Alt+arrow, and a control byte or F10 leaves Esc as a key of its own. Typed UTF-8 becomes
// the code page byte: C3 A9 is é, 0x82.
INSTANTIATE_TEST_SUITE_P(
    TerminalKeys, TerminalInputDecoderTable,
    testing::Values(
        Case{"printable", "aZ 1~", {chr('a'), chr('Z'), chr(' '), chr('1'), chr('~')}},
        Case{"enter, tab, backspace",
             "\r\n\t\x7f\x08",
             {key(Key::Enter), key(Key::Enter), key(Key::Tab), key(Key::Backspace),
              key(Key::Backspace)}},
        Case{"ctrl letters",
             "\x03\x11\x1a",
             {chr('c', false, true), chr('q', false, true), chr('z', false, true)}},
        Case{"shift tab", kEsc + "[Z", {key(Key::BackTab)}},
        Case{"alt letters as typed", kEsc + "x" + kEsc + "X", {chr('x', true), chr('X', true)}},
        Case{"esc esc letter", kEsc + kEsc + "f", {key(Key::Esc), chr('f', true)}},
        Case{"esc esc ctrl letter",
             kEsc + kEsc + "\x18",
             {key(Key::Esc), key(Key::Esc), chr('x', false, true)}},
        Case{"csi arrows",
             kEsc + "[A" + kEsc + "[B" + kEsc + "[C" + kEsc + "[D",
             {key(Key::Up), key(Key::Down), key(Key::Right), key(Key::Left)}},
        Case{"ss3 arrows and home/end",
             kEsc + "OA" + kEsc + "OD" + kEsc + "OH" + kEsc + "OF",
             {key(Key::Up), key(Key::Left), key(Key::Home), key(Key::End)}},
        Case{"csi home/end",
             kEsc + "[H" + kEsc + "[F" + kEsc + "[1~" + kEsc + "[4~" + kEsc + "[7~" + kEsc + "[8~",
             {key(Key::Home), key(Key::End), key(Key::Home), key(Key::End), key(Key::Home),
              key(Key::End)}},
        Case{"editing keys",
             kEsc + "[2~" + kEsc + "[3~" + kEsc + "[5~" + kEsc + "[6~",
             {key(Key::Insert), key(Key::Delete), key(Key::PageUp), key(Key::PageDown)}},
        Case{"F1-F4 ss3",
             kEsc + "OP" + kEsc + "OQ" + kEsc + "OR" + kEsc + "OS",
             {key(Key::F1), key(Key::F2), key(Key::F3), key(Key::F4)}},
        Case{"F1-F12 csi tilde",
             kEsc + "[11~" + kEsc + "[12~" + kEsc + "[13~" + kEsc + "[14~" + kEsc + "[15~" + kEsc +
                 "[17~" + kEsc + "[18~" + kEsc + "[19~" + kEsc + "[20~" + kEsc + "[21~" + kEsc +
                 "[23~" + kEsc + "[24~",
             {key(Key::F1), key(Key::F2), key(Key::F3), key(Key::F4), key(Key::F5), key(Key::F6),
              key(Key::F7), key(Key::F8), key(Key::F9), key(Key::F10), key(Key::F11),
              key(Key::F12)}},
        Case{"linux console F1-F5", kEsc + "[[A" + kEsc + "[[E", {key(Key::F1), key(Key::F5)}},
        Case{"ctrl+F4 both forms",
             kEsc + "[1;5S" + kEsc + "[14;5~",
             {key(Key::F4, false, true), key(Key::F4, false, true)}},
        Case{"alt+down", kEsc + "[1;3B", {key(Key::Down, true)}},
        Case{"shift and ctrl arrows",
             kEsc + "[1;2A" + kEsc + "[1;5C",
             {key(Key::Up, false, false, true), key(Key::Right, false, true)}},
        Case{"keypad enter", kEsc + "OM", {key(Key::Enter)}},
        Case{"rxvt ctrl+F4, shift+F4, ctrl+shift+F4",
             kEsc + "[14^" + kEsc + "[14$" + kEsc + "[14@",
             {key(Key::F4, false, true), key(Key::F4, false, false, true),
              key(Key::F4, false, true, true)}},
        Case{"rxvt alt+down and alt+up",
             kEsc + kEsc + "[B" + kEsc + kEsc + "OA",
             {key(Key::Down, true), key(Key::Up, true)}},
        Case{"rxvt shift and ctrl arrows",
             kEsc + "[a" + kEsc + "Ob",
             {key(Key::Up, false, false, true), key(Key::Down, false, true)}},
        Case{"esc esc then a function key: two keys",
             kEsc + kEsc + "[21~",
             {key(Key::Esc), key(Key::F10)}},
        Case{"typed cp437 letter", "\xc3\xa9\xc3\x84", {chr('\x82'), chr('\x8e')}},
        Case{"overlong forms are no keys",
             "\xe0\x81\x81\xf0\x80\x81\x81"
             "b",
             {chr('b')}}));

// SGR reports give button, column and row in decimal: 0;11;6 is button 1 at cell 10,5, with a
// final M for a press and m for a release. The older form adds 32 to each value: 0x22 0x2b 0x26 is
// 2, 11, 6, so button 3 at cell 10,5. Its release code, 0x23 or 3, does not say which button went
// up, so the expected button 3 must come from the press before it; that row depends on its order.
// 0x61 is 65, wheel down.
INSTANTIATE_TEST_SUITE_P(
    TerminalMouse, TerminalInputDecoderTable,
    testing::Values(Case{"sgr press and release",
                         kEsc + "[<0;11;6M" + kEsc + "[<0;11;6m",
                         {mouse(Action::Press, 10, 5), mouse(Action::Release, 10, 5)}},
                    Case{"sgr middle and right",
                         kEsc + "[<1;1;1M" + kEsc + "[<2;80;25M",
                         {mouse(Action::Press, 0, 0, 2), mouse(Action::Press, 79, 24, 3)}},
                    Case{"sgr with modifiers", kEsc + "[<16;3;4M", {mouse(Action::Press, 2, 3)}},
                    Case{"sgr wheel",
                         kEsc + "[<64;5;7M" + kEsc + "[<65;5;7M",
                         {mouse(Action::WheelUp, 4, 6, 0), mouse(Action::WheelDown, 4, 6, 0)}},
                    Case{"sgr motion and horizontal wheel ignored",
                         kEsc + "[<32;5;7M" + kEsc + "[<35;5;7M" + kEsc + "[<66;5;7M",
                         {}},
                    Case{"older form press, release, wheel",
                         kEsc + "[M" + std::string("\x22\x2b\x26") + kEsc + "[M" + "\x23\x2b\x26" +
                             kEsc + "[M" + "\x61\x21\x21",
                         {mouse(Action::Press, 10, 5, 3), mouse(Action::Release, 10, 5, 3),
                          mouse(Action::WheelDown, 0, 0, 0)}}));

// Each row ends in input that must still decode, which shows that the junk swallowed neither too
// much nor too little. The byte that breaks a sequence off keeps its own meaning: \r is still
// Enter, and the e after a lone \xc3 is still typed. The NUL row gives its length, 4, because the
// string would otherwise end at its first byte. E2 82 AC is the euro sign, which code page 437
// lacks, so it yields no key.
INSTANTIATE_TEST_SUITE_P(
    TerminalJunk, TerminalInputDecoderTable,
    testing::Values(
        Case{"unknown csi finals", kEsc + "[99~" + kEsc + "[E" + kEsc + "[?1;2c" + "a", {chr('a')}},
        Case{"broken sgr reports",
             kEsc + "[<0;0;5M" + kEsc + "[<0;5M" + kEsc + "[<0;1;-1M" + kEsc + "[<0;1;1X" + "b",
             {chr('b')}},
        Case{"overlong parameters skipped to the final",
             kEsc + "[" + std::string(200, '1') + "~" + "c",
             {chr('c')}},
        Case{"control byte breaks a sequence off", kEsc + "[1;\r", {key(Key::Enter)}},
        Case{"esc breaks a sequence off and starts the next",
             kEsc + "[1" + kEsc + "[A",
             {key(Key::Up)}},
        Case{"nul and stray bytes", std::string("\0\x1c\x80\xff", 4) + "d", {chr('d')}},
        Case{"bad utf-8 continuation",
             "\xc3"
             "e",
             {chr('e')}},
        Case{"character not in the code page",
             "\xe2\x82\xac"
             "f",
             {chr('f')}}));

// An Esc byte may be the key or the start of a sequence, and only silence tells them apart. Until
// timeoutElapsed() is called the decoder reports pending and gives no event.
TEST(TerminalInputDecoder, LoneEscWaitsForTheTimeout) {
    InputDecoder decoder;
    decoder.feed(0x1b);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.next(), std::nullopt);
    decoder.timeoutElapsed();
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(drain(decoder), std::vector<Event>{key(Key::Esc)});
}

// Covers Esc and a letter typed one after the other. The timeout has already made Esc a key, yet a
// letter soon after it still counts as Alt+letter, so both events are expected. The second runs
// from the timeout and excludes its end: 999 ms gives Alt+d, 1000 ms a plain d. Any first key uses
// the held Esc up, so in "xy" only x gets Alt.
TEST(TerminalInputDecoder, EscThenLetterUntilTheEscapeExpires) {
    using std::chrono::milliseconds;
    struct Later {
        const char* name;
        milliseconds after;  ///< how long after the Esc key the bytes came
        std::string bytes;
        std::vector<Event> events;
    };
    const std::vector<Later> cases = {
        {"letter at once", milliseconds(0), "d", {key(Key::Esc), chr('d', true)}},
        {"letter in time", milliseconds(999), "d", {key(Key::Esc), chr('d', true)}},
        {"letter a second later", milliseconds(1000), "d", {key(Key::Esc), chr('d')}},
        {"letter too late", milliseconds(1500), "x", {key(Key::Esc), chr('x')}},
        {"only the first letter",
         milliseconds(10),
         "xy",
         {key(Key::Esc), chr('x', true), chr('y')}},
        {"a key in between",
         milliseconds(10),
         "\x1b[Bx",
         {key(Key::Esc), key(Key::Down), chr('x')}},
        {"enter in between", milliseconds(10), "\rx", {key(Key::Esc), key(Key::Enter), chr('x')}},
    };
    // An arbitrary start; passing times in lets the test cover a second and more without sleeping.
    const InputDecoder::Clock::time_point start{std::chrono::hours(5)};
    for (const Later& c : cases) {
        SCOPED_TRACE(c.name);
        InputDecoder decoder;
        decoder.feed(0x1b, start);
        decoder.timeoutElapsed(start + milliseconds(100));
        // The Esc key is already queued at this point, but the decoder still remembers it for a
        // letter to come.
        EXPECT_TRUE(decoder.escapeHeld());
        decoder.feed(c.bytes, start + milliseconds(100) + c.after);
        // Holds for the late rows too: feeding bytes after the limit drops the held Esc without
        // another timeout call.
        EXPECT_FALSE(decoder.escapeHeld());
        EXPECT_EQ(drain(decoder), c.events);
    }
}

// The keys of real terminals' terminfo entries, as those terminals send them.
TEST(TerminalInputDecoder, TerminfoKeysOfRealTerminals) {
    // `entry` plays the terminal's terminfo description and `bytes` what its keyboard sends, so a
    // row can show the same bytes with and without an entry.
    struct Terminal {
        const char* name;
        std::map<std::string, std::string> entry;  ///< capability -> string
        std::string bytes;
        std::vector<Event> events;
    };
    // Esc followed by Tab is Shift+Tab only where kcbt says so; the row without an entry gets two
    // keys. Function keys above 12 stand for modified ones: F14 is 12 + 2, Shift+F2, and F28 is 24
    // + 4, Ctrl+F4. A single-byte capability must not take over a plain key: \b stays Backspace
    // although kcub1 names it.
    const std::vector<Terminal> cases = {
        {"linux Shift+Tab", {{"kcbt", "\x1b\t"}}, "\x1b\t", {key(Key::BackTab)}},
        {"vt100 F10 and F5",
         {{"kf10", "\x1bOx"}, {"kf5", "\x1bOt"}},
         "\x1bOx\x1bOt",
         {key(Key::F10), key(Key::F5)}},
        {"xterm Shift+F2 as F14",
         {{"kf14", "\x1b[1;2Q"}},
         "\x1b[1;2Q",
         {key(Key::F2, false, false, true)}},
        {"Ctrl+F4 as F28", {{"kf28", "\x1b[1;5S"}}, "\x1b[1;5S", {key(Key::F4, false, true)}},
        {"Alt+Down named", {{"kDN3", "\x1b[1;3B"}}, "\x1b[1;3B", {key(Key::Down, true)}},
        {"no entry: Esc then Tab", {}, "\x1b\t", {key(Key::Esc), key(Key::Tab)}},
        {"single bytes keep their meaning",
         {{"kbs", "\x7f"}, {"kcub1", "\b"}},
         "\b",
         {key(Key::Backspace)}},
    };
    for (const Terminal& c : cases) {
        SCOPED_TRACE(c.name);
        InputDecoder decoder;
        // The keys are added before any byte is fed, as they change how those bytes are split. A
        // capability that the entry lacks is answered with an empty string.
        addTerminfoKeys(decoder, [&](const char* name) {
            const auto found = c.entry.find(name);
            return found == c.entry.end() ? std::string() : found->second;
        });
        decoder.feed(c.bytes);
        EXPECT_FALSE(decoder.pending());
        EXPECT_EQ(drain(decoder), c.events);
    }
}

// When the rest never comes, Esc with just [ or O is taken as Alt and that character, since a user
// can type it. Anything longer, such as "[1;5", a mouse report cut short or two bytes of a
// three-byte UTF-8 character, is dropped without an event.
TEST(TerminalInputDecoder, UnfinishedSequenceAtTimeout) {
    struct Unfinished {
        std::string bytes;
        std::vector<Event> events;
    };
    const std::vector<Unfinished> cases = {
        {kEsc + "[", {chr('[', true)}},
        {kEsc + "O", {chr('O', true)}},
        {kEsc + "[1;5", {}},
        {kEsc + "[<0;10;", {}},
        {kEsc + "[M!", {}},
        {"\xe2\x94", {}},
    };
    for (const Unfinished& c : cases) {
        // Leaves out the first byte, which keeps the Esc of the escape rows out of the failure
        // message.
        SCOPED_TRACE(c.bytes.substr(1));
        InputDecoder decoder;
        decoder.feed(c.bytes);
        EXPECT_TRUE(decoder.pending());
        decoder.timeoutElapsed();
        EXPECT_FALSE(decoder.pending());
        EXPECT_EQ(drain(decoder), c.events);
        // The decoder is whole again afterwards.
        decoder.feed("\x1b[B");
        // Had any part of the unfinished input been kept, it would join these bytes and Down would
        // not come out alone.
        EXPECT_EQ(drain(decoder), std::vector<Event>{key(Key::Down)});
    }
}

}  // namespace
}  // namespace forms::terminal

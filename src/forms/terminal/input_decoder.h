// The terminal's input bytes turned into key and mouse events. Pure: bytes go in one at a
// time with the time they arrived, and the caller says when the short wait after a lone Esc
// has passed; whether a letter after Esc came within the second that makes it Alt+letter is
// judged from the times given, so that decoding is tested without a terminal or a clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/event.h"

namespace forms::terminal {

class InputDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    /// How long after a lone Esc a letter is still taken as Alt+letter.
    static constexpr std::chrono::milliseconds kEscapeLetterTime{1000};

    /// Adds a key sequence that the terminal's own description names (a terminfo key), read
    /// before the common xterm forms. Sequences that do not start with Esc are ignored: single
    /// bytes keep their one meaning.
    void addSequence(const std::string& bytes, const KeyEvent& key);
    /// Takes the next byte read from the terminal, which arrived `at`; finished events are
    /// queued for `next`.
    void feed(std::uint8_t byte, Clock::time_point at = {});
    /// Takes several bytes in order, all arrived `at`.
    void feed(const std::string& bytes, Clock::time_point at = {});
    /// True while a sequence is begun but not finished (a lone Esc, a partial report): the
    /// caller then waits only briefly for more bytes before calling `timeoutElapsed`.
    bool pending() const { return state_ != State::Ground; }
    /// No more bytes came in time, as found `at`: a lone Esc becomes the Esc key, Esc with one
    /// introducer byte becomes Alt with that character, and any other unfinished sequence is
    /// dropped.
    void timeoutElapsed(Clock::time_point at = {});
    /// True after a lone Esc has become the Esc key and no byte came since: a letter that comes
    /// within kEscapeLetterTime of it is still Alt+letter, a later one a plain letter.
    bool escapeHeld() const { return escapeHeld_; }
    /// The oldest decoded event, if any.
    std::optional<Event> next();

  private:
    enum class State : std::uint8_t { Ground, Esc, Csi, CsiLinuxF, Ss3, MouseX10, Utf8 };

    void ground(std::uint8_t byte);
    void escape(std::uint8_t byte);
    void csi(std::uint8_t byte);
    void ss3(std::uint8_t byte);
    void mouseX10(std::uint8_t byte);
    void utf8(std::uint8_t byte);
    void finishCsi(char final);
    void finishSgrMouse(char final);
    void key(KeyEvent::Key code, int modifiers = 1);
    void character(std::uint8_t ch, bool alt = false, bool ctrl = false);
    void reset();
    bool matchSequence();
    void emit(KeyEvent event);
    void plainEsc();

    State state_ = State::Ground;
    std::string params_;      ///< parameter and intermediate bytes of a CSI or SS3 sequence
    std::string raw_;         ///< the bytes of the sequence so far, from its Esc
    bool altPrefix_ = false;  ///< an Esc came before the sequence's own: the key is Alt+key
    bool escapeHeld_ = false;
    Clock::time_point escapeAt_;  ///< when the held Esc became the Esc key
    std::vector<std::pair<std::string, KeyEvent>> sequences_;  ///< the terminal's own keys
    std::string mouseBytes_;    ///< the three bytes of an older-form mouse report
    char32_t utf8Value_ = 0;    ///< the character being assembled from UTF-8 bytes
    int utf8Remaining_ = 0;     ///< continuation bytes still expected
    char32_t utf8Minimum_ = 0;  ///< the least value its length may carry (shorter is overlong)
    bool csiBroken_ = false;    ///< the CSI sequence overflowed: skip it up to its final byte
    int lastX10Button_ = 1;     ///< older-form releases do not say which button went up
    std::deque<Event> events_;
};

/// Adds the keys that a terminal's terminfo description names (arrows, Home, End, PgUp, PgDn,
/// Insert, Delete, Shift+Tab, F1..F12 and their Shift, Ctrl and Alt forms) to `decoder`;
/// `capability` gives the string of a capability by its name, empty where the terminal has
/// none.
void addTerminfoKeys(InputDecoder& decoder,
                     const std::function<std::string(const char*)>& capability);

}  // namespace forms::terminal

// The terminal's input bytes turned into key and mouse events. Pure: bytes go in one at a
// time, and the caller says when the short wait after a lone Esc has passed, so that decoding
// is tested without a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "forms/event.h"

namespace forms::terminal {

class InputDecoder {
  public:
    /// Takes the next byte read from the terminal; finished events are queued for `next`.
    void feed(std::uint8_t byte);
    /// Takes several bytes in order.
    void feed(const std::string& bytes);
    /// True while a sequence is begun but not finished (a lone Esc, a partial report): the
    /// caller then waits only briefly for more bytes before calling `timeoutElapsed`.
    bool pending() const { return state_ != State::Ground; }
    /// No more bytes came in time: a lone Esc becomes the Esc key, Esc with one introducer byte
    /// becomes Alt with that character, and any other unfinished sequence is dropped.
    void timeoutElapsed();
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

    State state_ = State::Ground;
    std::string params_;        ///< parameter and intermediate bytes of a CSI or SS3 sequence
    std::string mouseBytes_;    ///< the three bytes of an older-form mouse report
    char32_t utf8Value_ = 0;    ///< the character being assembled from UTF-8 bytes
    int utf8Remaining_ = 0;     ///< continuation bytes still expected
    char32_t utf8Minimum_ = 0;  ///< the least value its length may carry (shorter is overlong)
    bool csiBroken_ = false;    ///< the CSI sequence overflowed: skip it up to its final byte
    int lastX10Button_ = 1;     ///< older-form releases do not say which button went up
    std::deque<Event> events_;
};

}  // namespace forms::terminal

// The display on a Linux terminal through ncursesw: the cell screen shown in the alternate
// screen, keys and mouse read from the terminal, and the terminal given back on every way out.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "forms/backend.h"
#include "forms/terminal/color_map.h"
#include "forms/terminal/double_click.h"
#include "forms/terminal/input_decoder.h"

namespace forms::terminal {

class SignalRestore;

/// ncurses draws (it finds what the terminal needs of each change) and switches the mouse
/// reports on in the form the terminal's description names; the keyboard and the mouse are
/// read from standard input as bytes and decoded by InputDecoder with the keys of the
/// terminal's description, and resizes and job control come from a signal descriptor, so none
/// of ncurses' input functions is used. Ctrl+Z (or SIGTSTP) suspends the program with the
/// terminal given back; when it is continued the screen is drawn anew.
class TerminalBackend : public Backend {
  public:
    /// Takes over the terminal on standard input and output, or the process's controlling
    /// terminal when either of them is redirected. Throws std::runtime_error, before anything
    /// is drawn, when there is no terminal, its type is unknown or it cannot position the
    /// cursor and clear the screen (TERM=dumb); std::logic_error when another backend exists
    /// in the process.
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const CellScreen& screen) override;
    /// Shows `text` alone, grey on black; it stays, through resizes, until the next present.
    void presentNotice(std::string_view text) override;
    /// Throws std::runtime_error after `shutdown`. The end of the terminal's input is a hangup:
    /// it raises SIGHUP, which ends the program as a SIGHUP from outside does.
    Event nextEvent() override;
    bool escapePressed() override;
    void shutdown() override;

  private:
    struct Device;
    struct Curses;
    /// How one CP437 byte goes to ncurses: its character and the attributes it adds (the
    /// alternate character set where the locale cannot show the Unicode form).
    struct Glyph {
        wchar_t ch = L' ';
        unsigned long attrs = 0;
    };
    using Clock = std::chrono::steady_clock;

    void setUpColors();
    void setUpEmphasis();
    void setUpGlyphs();
    void suspend();
    void redrawAfterStop();
    void paint(const CellScreen& screen, bool everything);
    void showNotice();
    void applyResize();
    bool readInput();
    /// When the last bytes were read: a sequence begun and not continued within the terminal's
    /// escape delay is finished (a lone Esc is the Esc key).
    std::chrono::steady_clock::time_point lastInput_{};
    void queueDecoded();
    void takeSignals();
    void actOnSignals();
    void inputEnded();

    termios savedSettings_{};
    std::unique_ptr<Device> device_;  ///< the terminal's input and output, given back last
    std::unique_ptr<SignalRestore> signalRestore_;
    std::unique_ptr<Curses> curses_;
    bool active_ = false;
    int width_ = 0;
    int height_ = 0;
    ColorDepth depth_ = ColorDepth::Mono;
    /// The attribute that shows an access key besides its colours where the VGA palette is
    /// not available (underline, or reverse or bold where the terminal has no underline with
    /// colours); none with the VGA palette.
    unsigned long accessEmphasis_ = 0;
    /// The same for the cells of the focus: underline where the terminal has it with colours,
    /// otherwise none (a reversed caret would show the field's own colours again), and the
    /// cursor shows the focus.
    unsigned long focusEmphasis_ = 0;
    /// The cursor rests on the focused control: the terminal cannot hide it, or the focus
    /// has no attribute of its own there.
    bool cursorShown_ = false;
    int pairsAvailable_ = 0;
    std::optional<CellScreen> shown_;  ///< the screen as last presented
    bool shownValid_ = false;          ///< the terminal shows `shown_` (not the notice, not stale)
    std::array<Glyph, 256> glyphs_{};
    int escDelayMs_ = 0;                 ///< the longest pause inside one key's sequence
    std::optional<std::string> notice_;  ///< the notice shown in place of the screen
    InputDecoder decoder_;
    DoubleClickDetector doubleClicks_;
    std::deque<Event> events_;
    /// Resizes and stops read from the signal descriptor and not yet acted on: they wait
    /// until the keys typed before them are decoded and handed out (a lone Esc waits for the
    /// rest of its sequence first), so that every key is handled at the size it was typed at.
    struct HeldSignals {
        bool any = false;
        bool stop = false;
        bool continued = false;
    } heldSignals_;
    bool inputEnded_ = false;  ///< the terminal's input has ended: a hangup was raised
};

}  // namespace forms::terminal

// The display on a Linux terminal through ncursesw: the cell screen shown in the alternate
// screen, keys and mouse read from the terminal, and the terminal given back on every way out.
#pragma once

#include <termios.h>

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
/// read from standard input as bytes and decoded by InputDecoder, and resizes come from a
/// signal descriptor, so none of ncurses' input functions is used.
class TerminalBackend : public Backend {
  public:
    /// Takes over the terminal on standard input and output, or the process's controlling
    /// terminal when either of them is redirected. Throws std::runtime_error when there is no
    /// terminal or its type is unknown, std::logic_error when another backend exists in the
    /// process.
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const CellScreen& screen) override;
    /// Shows `text` alone, grey on black; it stays, through resizes, until the next present.
    void presentNotice(std::string_view text) override;
    /// Throws std::runtime_error when the terminal's input has ended or after `shutdown`.
    Event nextEvent() override;
    void shutdown() override;

  private:
    struct Device;
    struct Curses;

    void setUpColors();
    void paint(const CellScreen& screen, bool everything);
    void showNotice();
    void applyResize();
    bool readInput();
    void queueDecoded();

    termios savedSettings_{};
    std::unique_ptr<Device> device_;  ///< the terminal's input and output, given back last
    std::unique_ptr<SignalRestore> signalRestore_;
    std::unique_ptr<Curses> curses_;
    bool active_ = false;
    int width_ = 0;
    int height_ = 0;
    ColorDepth depth_ = ColorDepth::Mono;
    int pairsAvailable_ = 0;
    std::optional<CellScreen> shown_;  ///< the screen as last presented
    bool shownValid_ = false;          ///< the terminal shows `shown_` (not the notice, not stale)
    std::optional<std::string> notice_;  ///< the notice shown in place of the screen
    InputDecoder decoder_;
    DoubleClickDetector doubleClicks_;
    std::deque<Event> events_;
};

}  // namespace forms::terminal

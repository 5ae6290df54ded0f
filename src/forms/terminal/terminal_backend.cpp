#include "forms/terminal/terminal_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "forms/cp437.h"
#include "forms/terminal/glyph_fallback.h"
#include "forms/terminal/signal_restore.h"
#include "forms/terminal/terminal_type.h"
#include "forms/text_wrap.h"

namespace forms::terminal {

namespace {

// How long the rest of a key's sequence may take after its Esc unless ESCDELAY (in
// milliseconds, as ncurses reads it) says otherwise: long enough for a sequence split by a
// slow link, short enough that a lone Esc still answers at once.
constexpr int kDefaultEscDelayMs = 100;
constexpr int kMaxEscDelayMs = 10000;

// xterm's mode 1036: Meta sends Esc before the key, so that Alt+letter arrives as Esc and the
// letter rather than as the letter with its eighth bit set. The mode the terminal had is
// saved first and put back at the end.
constexpr std::string_view kMetaEscapeOn = "\033[?1036s\033[?1036h";
constexpr std::string_view kMetaEscapeBack = "\033[?1036r";

// The mouse modes any terminal may have been put in, switched off when a signal ends the
// program, whichever of them ncurses chose.
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1015l\033[?1003l\033[?1002l\033[?1000l";

int escDelayFromEnvironment() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') {
        return kDefaultEscDelayMs;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > kMaxEscDelayMs) {
        return kDefaultEscDelayMs;
    }
    return static_cast<int>(value);
}

void writeAll(std::FILE* out, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
}

}  // namespace

// The terminal the screen is drawn on and the keys are read from: standard input and output
// when both are the terminal, otherwise the controlling terminal, so that the program still
// runs with its output (and so the error report) sent to a file.
struct TerminalBackend::Device {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    bool owned = false;

    Device() {
        if (::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0) {
            return;
        }
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            throw std::runtime_error("there is no terminal to run in");
        }
        const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        out = second < 0 ? nullptr : ::fdopen(fd, "w");
        in = out == nullptr ? nullptr : ::fdopen(second, "r");
        if (in == nullptr) {
            if (out != nullptr) {
                std::fclose(out);
            } else {
                ::close(fd);
            }
            if (second >= 0) {
                ::close(second);
            }
            throw std::runtime_error("there is no terminal to run in");
        }
        owned = true;
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() {
        if (owned) {
            std::fclose(in);
            std::fclose(out);
        }
    }
    int inFd() const { return ::fileno(in); }
    int outFd() const { return ::fileno(out); }
};

// The ncurses screen and the resize signal's descriptor, handed back in reverse order.
struct TerminalBackend::Curses {
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    bool metaEscape = false;  ///< mode 1036 was asked for and is put back after endwin
    /// Sent after endwin on a terminal without an alternate screen, so that the program's
    /// last frame does not stay under the shell's prompt: the terminal's clear.
    std::string clearAtEnd;
    int resizeFd = -1;
    sigset_t oldMask{};
    bool maskChanged = false;

    Curses() = default;
    Curses(const Curses&) = delete;
    Curses& operator=(const Curses&) = delete;
    ~Curses() { close(); }

    void close() {
        if (screen != nullptr) {
            if (!isendwin()) {
                endwin();
            }
            delscreen(screen);
            screen = nullptr;
            if (metaEscape) {
                writeAll(out, kMetaEscapeBack);
                metaEscape = false;
            }
            writeAll(out, clearAtEnd);
        }
        if (resizeFd >= 0) {
            ::close(resizeFd);
            resizeFd = -1;
        }
        if (maskChanged) {
            ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
            maskChanged = false;
        }
    }
};

TerminalBackend::TerminalBackend() {
    device_ = std::make_unique<Device>();
    // The code page's pictures go out as UTF-8 in the user's locale.
    std::setlocale(LC_ALL, "");
    if (::tcgetattr(device_->outFd(), &savedSettings_) != 0) {
        throw std::runtime_error("the terminal's settings cannot be read");
    }
    checkTerminalType(device_->outFd());
    escDelayMs_ = escDelayFromEnvironment();
    // The handlers go in before ncurses starts, so that ncurses leaves these signals to us.
    signalRestore_ = std::make_unique<SignalRestore>(device_->outFd(), savedSettings_);
    curses_ = std::make_unique<Curses>();

    // Resizes and job control are read from a descriptor next to the keyboard, not handled in
    // a signal, so a stop asked for during a copy waits until the program reads its input.
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigaddset(&resize, SIGTSTP);
    sigaddset(&resize, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &resize, &curses_->oldMask);
    curses_->maskChanged = true;
    curses_->resizeFd = ::signalfd(-1, &resize, SFD_NONBLOCK | SFD_CLOEXEC);
    if (curses_->resizeFd < 0) {
        throw std::runtime_error("the terminal's resize signal cannot be read");
    }

    curses_->screen = newterm(nullptr, device_->out, device_->in);
    if (curses_->screen == nullptr) {
        throw std::runtime_error("the terminal's type is unknown");
    }
    curses_->out = device_->out;
    active_ = true;
    raw();  // Ctrl+C and the other control keys arrive as keys, not as signals
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escDelayMs_);
    // Presses, releases and the wheel; no drag tracking. ncurses picks the terminal's report
    // form (SGR where its description names it) and switches it off again in endwin.
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED | BUTTON2_RELEASED |
                  BUTTON3_PRESSED | BUTTON3_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED,
              nullptr);
    setUpColors();
    setUpEmphasis();
    // A cursor that cannot be hidden rests on the focused control (as screen readers and
    // braille displays expect), not wherever the last change was drawn; so does the cursor of
    // a terminal where the focus has no attribute of its own.
    cursorShown_ = curs_set(0) == ERR || (accessEmphasis_ != 0 && focusEmphasis_ == 0);
    if (cursorShown_) {
        curs_set(1);
    }
    leaveok(stdscr, cursorShown_ ? FALSE : TRUE);
    setUpGlyphs();
    addTerminfoKeys(decoder_, terminfoString);
    // Terminals with a Meta key (xterm's km) are asked to send it as Esc.
    if (tigetflag("km") > 0) {
        writeAll(device_->out, kMetaEscapeOn);
        curses_->metaEscape = true;
    }

    if (terminfoString("smcup").empty()) {
        curses_->clearAtEnd = terminfoOutput("clear");
    }
    std::string leave(kMouseOff);
    leave += terminfoOutput("sgr0");
    leave += terminfoOutput("cnorm");
    leave += terminfoOutput("rmkx");
    leave += terminfoOutput("rmcup");
    if (curses_->metaEscape) {
        leave += kMetaEscapeBack;
    }
    leave += curses_->clearAtEnd;
    signalRestore_->setLeaveSequence(leave);

    width_ = COLS;
    height_ = LINES;
    erase();
}

TerminalBackend::~TerminalBackend() { shutdown(); }

void TerminalBackend::shutdown() {
    if (curses_) {
        curses_->close();
        curses_.reset();
    }
    signalRestore_.reset();
    active_ = false;
}

void TerminalBackend::setUpColors() {
    depth_ = ColorDepth::Mono;
    if (!has_colors() || start_color() != OK) {
        return;
    }
    if (COLORS >= 256 && COLOR_PAIRS > colorPairsNeeded(ColorDepth::Colors256)) {
        depth_ = ColorDepth::Colors256;
    } else if (COLORS >= 16 && COLOR_PAIRS >= colorPairsNeeded(ColorDepth::Colors16)) {
        depth_ = ColorDepth::Colors16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= colorPairsNeeded(ColorDepth::Colors8)) {
        depth_ = ColorDepth::Colors8;
    } else {
        return;
    }
    pairsAvailable_ = COLOR_PAIRS;
    // When every combination has a pair of its own, pair 0 shows no cell: it becomes the
    // terminal's own colours, so that ncurses puts the colours back at the end of each update
    // with "default colours" alone rather than setting light grey on black as well.
    if (pairsAvailable_ > colorPairsNeeded(depth_)) {
        use_default_colors();
    }
    // Every combination the depth can show gets its pair up front.
    for (int attr = 0; attr < 256; ++attr) {
        const CellColors colors = cellColors(static_cast<std::uint8_t>(attr), depth_);
        const short pair = colorPairNumber(colors, depth_, pairsAvailable_);
        if (pair != 0) {
            init_pair(pair, colors.fore, colors.back);
        }
    }
}

void TerminalBackend::setUpEmphasis() {
    // With the VGA palette the colours show access keys and the focus; the terminal's own 8 or
    // 16 colours (light grey and white alike in most palettes) or none need an attribute too.
    accessEmphasis_ = focusEmphasis_ = 0;
    if (depth_ == ColorDepth::Colors256) {
        return;
    }
    // "ncv" names the attributes the terminal cannot show together with colours (the Linux
    // console's underline): bit 2 underline, bit 4 reverse.
    const int ncv = depth_ == ColorDepth::Mono ? -1 : tigetnum("ncv");
    const auto withColours = [ncv](int bit) { return ncv < 0 || (ncv & bit) == 0; };
    if (!terminfoString("smul").empty() && withColours(2)) {
        accessEmphasis_ = focusEmphasis_ = A_UNDERLINE;
    } else if (!terminfoString("rev").empty() && withColours(4)) {
        accessEmphasis_ = A_REVERSE;
    } else {
        accessEmphasis_ = A_BOLD;
    }
}

void TerminalBackend::setUpGlyphs() {
    // In a UTF-8 locale every picture of the code page is shown as itself; elsewhere the ones
    // the locale cannot encode go through the alternate character set, or become ASCII.
    for (int byte = 0; byte < 256; ++byte) {
        Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
        const auto unicode = static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
        char encoded[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(encoded, unicode, &state) != static_cast<std::size_t>(-1)) {
            glyph.ch = unicode;
            continue;
        }
        const GlyphFallback fallback = glyphFallback(static_cast<std::uint8_t>(byte));
        if (fallback.acs != 0) {
            const chtype acs = NCURSES_ACS(fallback.acs);
            glyph.ch = static_cast<wchar_t>(acs & A_CHARTEXT);
            glyph.attrs = acs & A_ALTCHARSET;
        } else {
            glyph.ch = static_cast<wchar_t>(fallback.ascii);
        }
    }
}

void TerminalBackend::showNotice() {
    const short pair = colorPairNumber(cellColors(0x07, depth_), depth_, pairsAvailable_);
    // The whole display grey on black, whatever pair 0 shows.
    bkgdset(COLOR_PAIR(pair));
    erase();
    bkgdset(' ');
    attr_set(A_NORMAL, pair, nullptr);
    // One line, broken at blanks onto the rows below on a display narrower than it.
    const auto lines = wrapText(*notice_, width_);
    for (int y = 0; y < static_cast<int>(lines.size()) && y < height_; ++y) {
        mvaddnstr(y, 0, lines[static_cast<std::size_t>(y)].c_str(), width_);
    }
    attr_set(A_NORMAL, 0, nullptr);
    wnoutrefresh(stdscr);
    doupdate();
    shownValid_ = false;
}

void TerminalBackend::paint(const CellScreen& screen, bool everything) {
    const int rows = std::min(screen.height(), height_);
    const int columns = std::min(screen.width(), width_);
    if (everything) {
        erase();
    }
    const bool compare = !everything && shown_ && shown_->width() == screen.width() &&
                         shown_->height() == screen.height();
    bool changed = everything;
    std::vector<cchar_t> run;
    run.reserve(static_cast<std::size_t>(columns));
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        while (x < columns) {
            if (compare && shown_->at(x, y) == screen.at(x, y)) {
                ++x;
                continue;
            }
            // A run of changed cells goes into ncurses in one call; ncurses finds what the
            // terminal really needs.
            const int start = x;
            run.clear();
            while (x < columns && !(compare && shown_->at(x, y) == screen.at(x, y))) {
                const Cell& cell = screen.at(x, y);
                const CellColors colors = cellColors(cell.attr, depth_);
                const Glyph& glyph = glyphs_[cell.ch];
                attr_t attrs = static_cast<attr_t>(glyph.attrs);
                if (colors.bold) {
                    attrs |= A_BOLD;
                }
                if (colors.reverse) {
                    attrs |= A_REVERSE;
                }
                if (cell.mark == CellMark::AccessKey) {
                    attrs |= static_cast<attr_t>(accessEmphasis_);
                } else if (cell.mark == CellMark::Focus) {
                    attrs |= static_cast<attr_t>(focusEmphasis_);
                }
                const wchar_t text[2] = {glyph.ch, L'\0'};
                cchar_t shown{};
                setcchar(&shown, text, attrs, colorPairNumber(colors, depth_, pairsAvailable_),
                         nullptr);
                run.push_back(shown);
                ++x;
            }
            mvadd_wchnstr(y, start, run.data(), static_cast<int>(run.size()));
            changed = true;
        }
    }
    if (cursorShown_ && screen.hasCursor() && screen.cursorX() < columns &&
        screen.cursorY() < rows) {
        changed = changed || !compare || !shown_->hasCursor() ||
                  shown_->cursorX() != screen.cursorX() || shown_->cursorY() != screen.cursorY();
        move(screen.cursorY(), screen.cursorX());
    }
    if (changed) {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

void TerminalBackend::present(const CellScreen& screen) {
    if (!active_) {
        return;
    }
    notice_.reset();
    paint(screen, !shownValid_);
    shown_ = screen;
    shownValid_ = true;
}

void TerminalBackend::presentNotice(std::string_view text) {
    if (!active_ || notice_ == text) {
        return;
    }
    notice_ = std::string(text);
    showNotice();
}

void TerminalBackend::applyResize() {
    winsize size{};
    if (::ioctl(device_->outFd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    width_ = COLS;
    height_ = LINES;
    // Whatever the terminal kept of the old picture is drawn anew.
    clearok(curscr, TRUE);
    shownValid_ = false;
    if (notice_) {
        showNotice();
    } else if (shown_) {
        paint(*shown_, true);
        shownValid_ = true;
    } else {
        erase();
        wnoutrefresh(stdscr);
        doupdate();
    }
}

void TerminalBackend::suspend() {
    // The terminal as the shell had it: ncurses leaves its full-screen state (the alternate
    // screen, the mouse, the cursor, the settings), then the whole job stops until `fg`.
    endwin();
    if (curses_->metaEscape) {
        writeAll(device_->out, kMetaEscapeBack);
    }
    ::kill(0, SIGSTOP);
    if (curses_->metaEscape) {
        writeAll(device_->out, kMetaEscapeOn);
    }
    redrawAfterStop();
}

void TerminalBackend::redrawAfterStop() {
    // ncurses takes the terminal again on the next update; the mouse reports go on anew, and
    // the screen, perhaps of another size now, is drawn whole.
    mmask_t mask = 0;
    mousemask(0, &mask);
    mousemask(mask, nullptr);
    applyResize();
}

void TerminalBackend::queueDecoded() {
    while (auto event = decoder_.next()) {
        events_.push_back(*event);
        if (const auto* mouse = std::get_if<MouseEvent>(&*event)) {
            if (auto doubleClick =
                    doubleClicks_.observe(*mouse, DoubleClickDetector::Clock::now())) {
                events_.emplace_back(*doubleClick);
            }
        }
    }
}

bool TerminalBackend::readInput() {
    unsigned char bytes[256];
    const ssize_t n = ::read(device_->inFd(), bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    const auto at = InputDecoder::Clock::now();
    lastInput_ = at;
    for (ssize_t i = 0; i < n; ++i) {
        decoder_.feed(bytes[i], at);
    }
    return true;
}

bool TerminalBackend::escapePressed() {
    if (!active_) {
        return false;
    }
    while (!inputEnded_) {
        pollfd fd{device_->inFd(), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        if (!readInput()) {
            inputEnded();  // the hangup stops the copy as its signal does
        }
    }
    const auto now = InputDecoder::Clock::now();
    if (decoder_.pending() && now - lastInput_ >= std::chrono::milliseconds(escDelayMs_)) {
        decoder_.timeoutElapsed(now);
    }
    queueDecoded();
    const auto escape = std::find_if(events_.begin(), events_.end(), isEscapeKey);
    if (escape == events_.end()) {
        return false;
    }
    events_.erase(escape);
    return true;
}

void TerminalBackend::takeSignals() {
    // Several resizes in a row are one: the terminal's size now is what counts.
    signalfd_siginfo info{};
    while (::read(curses_->resizeFd, &info, sizeof info) == sizeof info) {
        heldSignals_.any = true;
        heldSignals_.stop = heldSignals_.stop || info.ssi_signo == SIGTSTP;
        heldSignals_.continued = heldSignals_.continued || info.ssi_signo == SIGCONT;
    }
}

void TerminalBackend::actOnSignals() {
    // A stop asked for by a signal suspends the program as Ctrl+Z does.
    const HeldSignals held = heldSignals_;
    heldSignals_ = {};
    if (held.stop) {
        suspend();
    } else if (held.continued) {
        redrawAfterStop();
    } else {
        applyResize();
    }
}

void TerminalBackend::inputEnded() {
    // The terminal has gone away (its emulator closed, a connection dropped) without the
    // SIGHUP that the kernel sends only to the session's leader: it is the same hangup, and
    // ends the program the way that signal does. While the signal is held back (a copy
    // finishing its file) the program goes on without input until it comes.
    inputEnded_ = true;
    ::raise(SIGHUP);
}

Event TerminalBackend::nextEvent() {
    while (true) {
        if (!active_) {
            throw std::runtime_error("the terminal has been given back");
        }
        queueDecoded();
        if (!events_.empty()) {
            Event event = events_.front();
            events_.pop_front();
            const auto* key = std::get_if<KeyEvent>(&event);
            if (key != nullptr && key->code == KeyEvent::Key::Char && key->ch == 'z' && key->ctrl &&
                !key->alt) {
                suspend();
                return ResizeEvent{width_, height_};
            }
            return event;
        }
        if (heldSignals_.any && !decoder_.pending()) {
            actOnSignals();
            return ResizeEvent{width_, height_};
        }
        // Only a sequence begun waits for its end; whether a letter after Esc is Alt+letter
        // the decoder judges by the time the letter comes.
        const int timeout = decoder_.pending() ? escDelayMs_ : -1;
        // An input that has ended is no longer waited on (poll passes over a negative one).
        pollfd fds[2] = {{inputEnded_ ? -1 : device_->inFd(), POLLIN, 0},
                         {curses_->resizeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the terminal cannot be read");
        }
        if (ready == 0) {
            decoder_.timeoutElapsed(InputDecoder::Clock::now());
            continue;
        }
        // The keys first: what was typed before a resize is handled before it.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readInput()) {
            inputEnded();
        }
        if ((fds[1].revents & POLLIN) != 0) {
            takeSignals();
        }
    }
}

}  // namespace forms::terminal

// The toolkit object: windows, event loops, painting and the screen settings.
#include "forms/toolkit.h"

#include <algorithm>

#include "dos/path.h"
#include "errors/numbers.h"
#include "errors/runtime_error.h"
#include "forms/message_box.h"

namespace forms {
namespace {

// Counts the routines that are running, so that unloaded windows live until they end.
class DispatchDepth {
  public:
    // A routine that opens a modal window or a message box runs a nested loop, so the count goes
    // to 2 or more. It comes down in the destructor, so an exception leaving a routine still
    // lowers it.
    explicit DispatchDepth(int& depth) : depth_(depth) { ++depth_; }
    ~DispatchDepth() { --depth_; }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

  private:
    int& depth_;
};

// Esc, Ctrl+C and Alt+X leave the program while the display is too small for its screen.
bool leavesSmallDisplay(const KeyEvent& key) {
    using K = KeyEvent::Key;
    if (key.code == K::Esc) {
        return !key.alt && !key.ctrl;
    }
    if (key.code != K::Char) {
        return false;
    }
    // Upper-casing makes c and C alike. A letter with both Ctrl and Alt held matches neither way
    // out.
    const char letter = dos::upperAscii(static_cast<char>(key.ch));
    return (letter == 'C' && key.ctrl && !key.alt) || (letter == 'X' && key.alt && !key.ctrl);
}

}  // namespace

Toolkit::Toolkit(std::unique_ptr<Backend> backend, dos::Dos& dos)
    : backend_(std::move(backend)), dos_(&dos) {
    // Reads `backend_`, since the parameter is empty after the move. No window is loaded yet, so
    // this just sizes the screen.
    fitScreen(backend_->width(), backend_->height());
}

Toolkit::~Toolkit() = default;

void Toolkit::define(WindowDef def) {
    for (WindowDef& existing : defs_) {
        if (dos::equalIgnoringCase(existing.name, def.name)) {
            existing = std::move(def);
            return;
        }
    }
    defs_.push_back(std::move(def));
}

Window* Toolkit::findLoaded(std::string_view name) const {
    for (const auto& window : windows_) {
        if (dos::equalIgnoringCase(window->name(), name)) {
            return window.get();
        }
    }
    return nullptr;
}

bool Toolkit::isLoaded(std::string_view name) const { return findLoaded(name) != nullptr; }

Window& Toolkit::load(std::string_view name, std::source_location where) {
    // A window already loaded is returned as it is, and its Load is not raised again.
    if (Window* loaded = findLoaded(name)) {
        return *loaded;
    }
    const auto def = std::find_if(defs_.begin(), defs_.end(), [&](const WindowDef& d) {
        return dos::equalIgnoringCase(d.name, name);
    });
    if (def == defs_.end()) {
        throw errors::RuntimeError(errors::rt::kObjectRequired, where);
    }
    auto window = std::make_shared<Window>(*this, *def);
    // Goes in at the bottom of the z-order, so loading does not cover the active window. It is
    // listed before Load is raised, so that a Load routine naming its own window finds it instead
    // of creating a second one.
    windows_.insert(windows_.begin(), window);
    window->raise("Form", -1, EventKind::Load);
    return *window;
}

Window& Toolkit::start(std::string_view name, std::source_location where) {
    Window& window = load(name, where);
    // `loaded()` is asked again because the Load routine may already have unloaded the window, and
    // `shown()` because it may have shown it.
    if (window.definition().visible && window.loaded() && !window.shown()) {
        window.show(0, where);
    }
    return window;
}

std::vector<Window*> Toolkit::windows() const {
    std::vector<Window*> result;
    for (const auto& window : windows_) {
        result.push_back(window.get());
    }
    return result;
}

Window* Toolkit::activeWindow() const {
    // Searched from the top down. A window in state 1 is passed over even when it is shown, and
    // the one below it can become active.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if ((*it)->shown() && (*it)->windowState() != 1) {
            return it->get();
        }
    }
    return nullptr;
}

void Toolkit::run() {
    // Hidden windows count too: the loop ends when the last window is unloaded, not when the last
    // is hidden.
    while (!windows_.empty()) {
        step();
    }
}

void Toolkit::runModal(Window& window) {
    // Holds the window for the whole loop, since the condition below still reads it after a
    // routine has unloaded it.
    std::shared_ptr<Window> keep;
    for (const auto& held : windows_) {
        if (held.get() == &window) {
            keep = held;
        }
    }
    while (window.loaded() && window.shown()) {
        step();
    }
}

void Toolkit::unload(Window& window) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const auto& held) { return held.get() == &window; });
    // Unloading a window that is no longer listed does nothing. `msgBox` relies on this: its
    // button unloads the box and its closer then does so again.
    if (it == windows_.end()) {
        return;
    }
    // Ends a `runModal` loop waiting on this window. The object itself moves to `retired_`,
    // because the routine that asked for the unload may belong to it and still be running.
    window.markUnloaded();
    retired_.push_back(*it);
    windows_.erase(it);
}

void Toolkit::raiseToTop(Window& window) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const auto& held) { return held.get() == &window; });
    if (it == windows_.end()) {
        return;
    }
    // The copy keeps the window alive across the erase, which also invalidates `it`.
    auto held = *it;
    windows_.erase(it);
    windows_.push_back(std::move(held));
}

int Toolkit::msgBox(std::string_view message, int type, std::string_view title,
                    std::source_location where) {
    if (type != boxtype::kOkOnly && type != boxtype::kYesNo) {
        throw errors::RuntimeError(errors::rt::kIllegalFunctionCall, where);
    }
    int result = 0;
    // The button's handler must exist before the window does, so it captures this pointer by
    // reference and sees the value assigned once the window is made.
    Window* box = nullptr;
    WindowDef def = messageBoxDef(message, type, title, screenWidth(), screenHeight(),
                                  [this, &result, &box, type](int index) {
                                      result = messageBoxAnswer(type, index);
                                      if (box != nullptr) {
                                          unload(*box);
                                      }
                                  });
    auto window = std::make_shared<Window>(*this, std::move(def));
    box = window.get();
    window->setPlainAccessKeys(true);
    // Centred again, as messageBoxDef centres it, when the screen's size changes.
    window->setPlacement([this](Window& placed) {
        placed.move(std::max(0, (screenWidth() - placed.width()) / 2),
                    std::max(0, (screenHeight() - placed.height()) / 2));
    });
    // Esc gives the safe answer: OK in a box with only OK, No in a Yes/No box.
    window->setEscapeButton(&window->control("Answer", type == boxtype::kYesNo ? 1 : 0));
    window->markShown(true, true);
    windows_.push_back(window);
    // The box closes on every way out, an error raised while it waits included.
    struct Closer {
        Toolkit& toolkit;
        Window& box;
        ~Closer() { toolkit.unload(box); }
    } closer{*this, *window};
    runModal(*window);
    return result;
}

void Toolkit::setScreenSetting(int index, int value, std::source_location where) {
    if (settings_.set(index, value, screenWidth(), where)) {
        // Redraws the cells alone; they reach the backend at the next `present`.
        repaint();
    }
}

void Toolkit::fitScreen(int width, int height) {
    displayWidth_ = width;
    displayHeight_ = height;
    // The display's own size is kept apart from the screen's. A display of 100 x 20 gives a screen
    // of 100 x 23, and `tooSmall` still sees the 20 rows.
    const int w = std::max(width, kMinWidth);
    const int h = std::max(height, kMinHeight);
    if (w != screen_.width() || h != screen_.height()) {
        screen_.resize(w, h);
        // Each window is placed again by its own rule (its centring); a screen that shrank
        // keeps every window on it: one that would reach past its right or bottom edge moves
        // back in (never past the left or top edge).
        for (const auto& window : windows_) {
            // Windows in a state other than 0 are neither placed again nor moved back in.
            if (window->windowState() != 0) {
                continue;
            }
            if (window->placement()) {
                window->placement()(*window);
            }
            // On 80 columns a window 30 wide at column 60 moves to 50. One 90 wide gives -10,
            // which the outer `max` turns into 0, so its left edge stays visible.
            const int left = std::max(0, std::min(window->left(), w - window->width()));
            const int top = std::max(0, std::min(window->top(), h - window->height()));
            if (left != window->left() || top != window->top()) {
                window->move(left, top);
            }
        }
    }
}

void Toolkit::repaint() {
    ++repaintCount_;
    draw();
}

void Toolkit::draw() {
    // Cleared first, so that a cursor from the previous drawing does not linger when nothing drawn
    // below sets one.
    screen_.clearCursor();
    Surface whole(screen_);
    whole.fill(
        Rect{0, 0, screen_.width(), screen_.height()}, settings_.get(setting::kDesktopFill),
        makeAttr(settings_.get(setting::kDesktopBack), settings_.get(setting::kDesktopFore)));
    Window* active = activeWindow();
    for (const auto& window : windows_) {
        if (window->shown()) {
            window->draw(screen_, settings_, window.get() == active);
        }
    }
    // The shadow comes after all the windows because it falls on those beneath, and the popups
    // after the shadow so that it does not darken them. The status line goes last, over
    // everything.
    if (active != nullptr) {
        if (settings_.shadowOn()) {
            drawShadow(*active);
        }
        active->drawPopups(screen_, settings_);
    }
    if (statusLine_) {
        drawStatusLine(screen_, settings_, *statusLine_);
    }
}

void Toolkit::drawShadow(const Window& window) {
    const Rect frame = window.frameArea();
    if (frame.width < 3 || frame.height < 2) {
        return;
    }
    const std::uint8_t shade =
        makeAttr(settings_.get(setting::kShadowBack), settings_.get(setting::kShadowFore));
    const auto darken = [&](int x, int y) {
        if (screen_.contains(x, y)) {
            // Changes the colours and leaves the character, so what lies under the shadow stays
            // readable. Cells beyond the screen's edge are skipped.
            screen_.at(x, y).attr = shade;
        }
    };
    // A frame at column 10, row 5, 20 wide and 6 high has `right` 30 and `bottom` 11: columns 30
    // and 31 are darkened on rows 6 to 11, then row 11 from column 12 to 29.
    const int right = frame.x + frame.width;
    const int bottom = frame.y + frame.height;
    // Two columns along the right edge and one row along the bottom, one row down and two
    // columns to the right.
    for (int y = frame.y + 1; y <= bottom; ++y) {
        darken(right, y);
        darken(right + 1, y);
    }
    for (int x = frame.x + 2; x < right; ++x) {
        darken(x, bottom);
    }
}

void Toolkit::present() {
    if (tooSmall()) {
        // The screen is drawn again once the display is big enough for it.
        backend_->presentNotice(tooSmallNotice_ ? tooSmallNotice_(displayWidth_, displayHeight_)
                                                : std::string());
        return;
    }
    // The whole screen is drawn anew each time, so routines need only change state and never paint
    // for themselves.
    draw();
    backend_->present(screen_);
}

void Toolkit::showStatusLine(StatusLine line) {
    statusLine_ = std::move(line);
    present();
}

void Toolkit::clearStatusLine() {
    if (!statusLine_) {
        return;
    }
    statusLine_.reset();
    present();
}

void Toolkit::step() {
    // Retired windows are released here, outside every dispatch. In a nested loop the count is
    // above 0 and they are kept, since a routine further up the stack may still use them.
    if (dispatchDepth_ == 0) {
        retired_.clear();
    }
    // Presented before the wait, so that what the last event changed is visible while the program
    // waits for input.
    present();
    const Event event = backend_->nextEvent();
    dispatch(event);
}

void Toolkit::dispatch(const Event& event) {
    DispatchDepth depth(dispatchDepth_);
    // Handled ahead of the too-small test; otherwise a display made large enough again would never
    // be noticed.
    if (const auto* resize = std::get_if<ResizeEvent>(&event)) {
        fitScreen(resize->width, resize->height);
        return;
    }
    if (tooSmall()) {
        // Only the ways out are taken; every other key and the mouse are dropped.
        const auto* key = std::get_if<KeyEvent>(&event);
        if (key != nullptr && leavesSmallDisplay(*key) && tooSmallLeave_) {
            tooSmallLeave_();
        }
        return;
    }
    Window* active = activeWindow();
    if (active == nullptr) {
        return;
    }
    // Keeps the active window alive until this dispatch ends, even if its own routine unloads it.
    std::shared_ptr<Window> keep;
    for (const auto& held : windows_) {
        if (held.get() == active) {
            keep = held;
        }
    }
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        active->key(*key);
        return;
    }
    // Keys and resizes have returned by now; `std::get` throws `std::bad_variant_access` if the
    // event is not a mouse event.
    const auto& mouse = std::get<MouseEvent>(event);
    // With a popup open or a modal window active, the mouse goes there wherever it points, so no
    // window beneath can be raised or clicked.
    if (active->popupOpen() || active->modal() || active->frameArea().contains(mouse.x, mouse.y)) {
        active->mouse(mouse);
        return;
    }
    // A press on another (modeless) window brings it to the front; a click outside every
    // window is ignored.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        Window& window = **it;
        if (window.shown() && window.windowState() != 1 &&
            window.frameArea().contains(mouse.x, mouse.y)) {
            // Taken before `raiseToTop`, which rearranges the vector and invalidates `it`.
            // `window` refers to the object, not to the vector's element, and stays valid. Mouse
            // actions other than a press reach the window without raising it.
            keep = *it;
            if (mouse.action == MouseEvent::Action::Press) {
                raiseToTop(window);
            }
            window.mouse(mouse);
            return;
        }
    }
}

}  // namespace forms

// The menu bar and its drop-down menus.
#include "forms/menu_bar.h"

#include <algorithm>

#include "dos/path.h"
#include "forms/cell_screen.h"

namespace forms {
namespace {

// The drop-down's single-line frame (CP437).
constexpr std::uint8_t kTopLeft = 0xDA;
constexpr std::uint8_t kTopRight = 0xBF;
constexpr std::uint8_t kBottomLeft = 0xC0;
constexpr std::uint8_t kBottomRight = 0xD9;
constexpr std::uint8_t kHorizontal = 0xC4;
constexpr std::uint8_t kVertical = 0xB3;

std::uint8_t colour(const ScreenSettings& settings, int back, int fore) {
    return makeAttr(settings.get(back), settings.get(fore));
}

}  // namespace

// `titles_` runs parallel to `menus_`: the same index names the same menu in both, and the other
// methods rely on it. The captions of the bar are parsed once here, those of the entries each time
// they are needed.
MenuBar::MenuBar(std::vector<MenuDef> menus, Chosen chosen)
    : menus_(std::move(menus)), chosen_(std::move(chosen)) {
    for (const MenuDef& menu : menus_) {
        titles_.push_back(parseAccessText(menu.caption));
    }
}

// `entry_` is left as it was; `open` sets it to 0 before it is used again.
void MenuBar::close() {
    highlighted_ = -1;
    dropped_ = false;
}

void MenuBar::activate() {
    if (!menus_.empty()) {
        highlighted_ = 0;
        dropped_ = false;
    }
}

// Disabled titles are skipped, so of two titles with the same letter the first enabled one opens.
// The result is also true when the title has no entries and `open` chose it at once.
bool MenuBar::openByKey(char key) {
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        if (titles_[i].key() != 0 && titles_[i].key() == key && menus_[i].enabled) {
            open(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// A title takes its text and a blank on either side, and the first starts at column 1. With "File"
// and "Edit" they start at 1 and 1 + 4 + 2 = 7.
int MenuBar::titleX(int title) const {
    int x = 1;
    for (int i = 0; i < title; ++i) {
        x += static_cast<int>(titles_[static_cast<std::size_t>(i)].text.size()) + 2;
    }
    return x;
}

// Uses the same widths as `titleX`, so the blanks beside a title belong to it: "File" answers for
// columns 1 to 6, and column 0 gives -1.
int MenuBar::titleAt(int x) const {
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const int start = titleX(i);
        const int end =
            start + static_cast<int>(titles_[static_cast<std::size_t>(i)].text.size()) + 2;
        if (x >= start && x < end) {
            return i;
        }
    }
    return -1;
}

void MenuBar::open(int title) {
    highlighted_ = title;
    dropped_ = true;
    entry_ = 0;
    const auto& entries = menus_[static_cast<std::size_t>(title)].entries;
    if (entries.empty()) {
        // A bar entry without a drop-down is chosen at once.
        chooseEntry();
    }
}

// Chooses the highlighted entry, or the title itself when it has no entries. A disabled choice
// returns before `close`, which leaves the bar as it is.
void MenuBar::chooseEntry() {
    if (highlighted_ < 0) {
        return;
    }
    const MenuDef& title = menus_[static_cast<std::size_t>(highlighted_)];
    const MenuDef* chosen = &title;
    if (!title.entries.empty()) {
        chosen = &title.entries[static_cast<std::size_t>(entry_)];
    }
    if (!chosen->enabled) {
        return;
    }
    // Closing comes before the callback, so the callback finds the menu shut and whatever it does
    // to the bar is not undone afterwards. `chosen` points into `menus_`, which `close` does not
    // touch.
    close();
    if (chosen_) {
        chosen_(*chosen);
    }
}

void MenuBar::moveEntry(int delta) {
    const auto& entries = menus_[static_cast<std::size_t>(highlighted_)].entries;
    if (entries.empty()) {
        return;
    }
    const int count = static_cast<int>(entries.size());
    // The remainder of a negative number is negative in C++, hence the added `count`. Up from
    // entry 0 of 3: -1 % 3 is -1, plus 3 is 2, the last entry.
    entry_ = ((entry_ + delta) % count + count) % count;
}

void MenuBar::key(const KeyEvent& key) {
    using K = KeyEvent::Key;
    if (highlighted_ < 0) {
        return;
    }
    const int count = static_cast<int>(menus_.size());
    const auto& entries = menus_[static_cast<std::size_t>(highlighted_)].entries;
    switch (key.code) {
        case K::Esc:  // leaves the menu, however it was opened
        case K::F10:
            close();
            return;
        case K::Left:
        case K::Right: {
            const int next =
                ((highlighted_ + (key.code == K::Left ? -1 : 1)) % count + count) % count;
            // An open menu stays open while moving sideways. A neighbour without entries is just
            // highlighted: `open` would choose it at once, and an arrow key must not run a
            // command.
            if (dropped_ && !menus_[static_cast<std::size_t>(next)].entries.empty()) {
                highlighted_ = next;
                entry_ = 0;
            } else {
                highlighted_ = next;
                dropped_ = false;
            }
            return;
        }
        case K::Enter:
            // On a title without entries Enter chooses the title itself; on a closed menu it opens
            // the list first.
            if (dropped_ || entries.empty()) {
                chooseEntry();
            } else {
                open(highlighted_);
            }
            return;
        case K::Down:
            if (dropped_) {
                moveEntry(1);
            } else if (!entries.empty()) {
                open(highlighted_);
            }
            return;
        case K::Up:
            if (dropped_) {
                moveEntry(-1);
            }
            return;
        case K::Char: {
            // The key event holds the letter as typed, while access keys are compared in upper
            // case.
            const char letter = dos::upperAscii(static_cast<char>(key.ch));
            if (dropped_) {
                // The first entry with the letter ends the search. If it is disabled, it becomes
                // the highlighted one and the menu stays open.
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (parseAccessText(entries[i].caption).key() == letter) {
                        entry_ = static_cast<int>(i);
                        chooseEntry();
                        return;
                    }
                }
            } else {
                openByKey(letter);
            }
            return;
        }
        default:
            return;
    }
}

void MenuBar::drawBar(Surface& bar, const ScreenSettings& settings) const {
    const std::uint8_t plain = colour(settings, setting::kMenuBack, setting::kMenuText);
    bar.fill(Rect{0, 0, bar.width(), 1}, ' ', plain);
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const bool lit = i == highlighted_;
        const MenuDef& menu = menus_[static_cast<std::size_t>(i)];
        const int back = lit ? setting::kMenuHighlightBack : setting::kMenuBack;
        std::uint8_t text = lit ? colour(settings, back, setting::kMenuHighlightText) : plain;
        if (!menu.enabled) {
            text = colour(settings, back, setting::kDisabledText);
        }
        // A disabled title draws its access letter like the rest of its text, so the letter does
        // not stand out.
        const std::uint8_t hot = menu.enabled ? colour(settings, back, setting::kAccessKey) : text;
        const int x = titleX(i);
        const auto& title = titles_[static_cast<std::size_t>(i)];
        // Covers the same columns that `titleAt` assigns to the title; the text then starts one
        // cell in.
        bar.fill(Rect{x, 0, static_cast<int>(title.text.size()) + 2, 1}, ' ', text);
        bar.accessText(x + 1, 0, title, text, hot);
        // The lit title is marked whether or not its menu is open: without colours the bar
        // and the highlight are both reverse video, and the mark alone tells them apart.
        if (lit) {
            bar.markFocus(Rect{x, 0, static_cast<int>(title.text.size()) + 2, 1});
        }
    }
}

std::optional<Rect> MenuBar::popupArea(int barScreenX, int barScreenY) const {
    if (!dropped_ || highlighted_ < 0) {
        return std::nullopt;
    }
    const auto& entries = menus_[static_cast<std::size_t>(highlighted_)].entries;
    if (entries.empty()) {
        return std::nullopt;
    }
    int widest = 0;
    for (const MenuDef& entry : entries) {
        widest = std::max(widest, static_cast<int>(parseAccessText(entry.caption).text.size()));
    }
    // The width adds two frame columns and a blank inside each, the height two frame rows. For
    // "File" at column 1 with "Open" and "Exit", the box starts at bar column 0 and is 8 by 4.
    // Entry text, at box column 2, then lines up with the title's text.
    return Rect{barScreenX + titleX(highlighted_) - 1, barScreenY + 1, widest + 4,
                static_cast<int>(entries.size()) + 2};
}

void MenuBar::drawPopup(Surface& screen, int barScreenX, int barScreenY,
                        const ScreenSettings& settings) const {
    // The same area serves `popupPress`, so what is drawn and what can be hit agree.
    const auto area = popupArea(barScreenX, barScreenY);
    if (!area) {
        return;
    }
    const auto& entries = menus_[static_cast<std::size_t>(highlighted_)].entries;
    const std::uint8_t plain = colour(settings, setting::kMenuBack, setting::kMenuText);
    Surface box = screen.sub(*area);
    const int w = area->width;
    const int h = area->height;
    box.fill(Rect{0, 0, w, h}, ' ', plain);
    for (int x = 1; x < w - 1; ++x) {
        box.put(x, 0, kHorizontal, plain);
        box.put(x, h - 1, kHorizontal, plain);
    }
    for (int y = 1; y < h - 1; ++y) {
        box.put(0, y, kVertical, plain);
        box.put(w - 1, y, kVertical, plain);
    }
    box.put(0, 0, kTopLeft, plain);
    box.put(w - 1, 0, kTopRight, plain);
    box.put(0, h - 1, kBottomLeft, plain);
    box.put(w - 1, h - 1, kBottomRight, plain);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const MenuDef& entry = entries[static_cast<std::size_t>(i)];
        const bool lit = i == entry_;
        const int back = lit ? setting::kMenuHighlightBack : setting::kMenuBack;
        std::uint8_t text = lit ? colour(settings, back, setting::kMenuHighlightText) : plain;
        if (!entry.enabled) {
            text = colour(settings, back, setting::kDisabledText);
        }
        const std::uint8_t hot = entry.enabled ? colour(settings, back, setting::kAccessKey) : text;
        // Row `i + 1` and the width `w - 2` keep the highlight inside the frame.
        box.fill(Rect{1, i + 1, w - 2, 1}, ' ', text);
        box.accessText(2, i + 1, parseAccessText(entry.caption), text, hot);
        if (lit) {
            box.markFocus(Rect{1, i + 1, w - 2, 1});
        }
    }
}

void MenuBar::barPress(int x) {
    const int title = titleAt(x);
    if (title < 0) {
        close();
        return;
    }
    // A second press on the open title closes it. This must come before `open`, which would drop
    // the same menu again.
    if (dropped_ && title == highlighted_) {
        close();
        return;
    }
    // A press on a disabled title changes nothing, so another menu that is open stays open.
    if (!menus_[static_cast<std::size_t>(title)].enabled) {
        return;
    }
    open(title);
}

// (x, y) is a screen cell, and the bar's position is needed to find the box again. A press outside
// the box closes the menu.
void MenuBar::popupPress(int x, int y, int barScreenX, int barScreenY) {
    const auto area = popupArea(barScreenX, barScreenY);
    if (!area || !area->contains(x, y)) {
        close();
        return;
    }
    // The top frame row is taken off: in a box at y 1, a press at y 2 gives row 0. The top and
    // bottom frame rows give -1 and the entry count, which the test below ignores, leaving the
    // menu open.
    const int row = y - area->y - 1;
    const auto& entries = menus_[static_cast<std::size_t>(highlighted_)].entries;
    if (row >= 0 && row < static_cast<int>(entries.size())) {
        entry_ = row;
        chooseEntry();
    }
}

}  // namespace forms

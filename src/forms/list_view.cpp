// List scrolling, selection and drawing of the visible rows.
#include "forms/list_view.h"

#include <algorithm>
#include <ranges>

#include "dos/path.h"

namespace forms {
namespace {

// The scroll bar's marks (CP437).
constexpr std::uint8_t kArrowUp = 0x1E;    // ▲
constexpr std::uint8_t kArrowDown = 0x1F;  // ▼
constexpr std::uint8_t kTrack = 0xB0;      // ░
constexpr std::uint8_t kThumb = 0xDB;      // █

}  // namespace

// A current entry beyond the new end moves to the last one, and an emptied list leaves -1. With
// none current it stays that way when entries arrive.
void ListView::setCount(int count) {
    count_ = std::max(0, count);
    if (current_ >= count_) {
        current_ = count_ - 1;
    }
    keepInView();
}

void ListView::setRows(int rows) {
    rows_ = std::max(1, rows);
    keepInView();
}

// Scrolls no further than needed to show the entry: with 5 rows from entry 0, selecting 7 puts
// entry 3 on top. Numbers out of range are clamped, and -1 clears the selection without moving the
// rows.
void ListView::select(int entry) {
    current_ = std::clamp(entry, -1, count_ - 1);
    if (current_ >= 0) {
        if (current_ < top_) {
            top_ = current_;
        } else if (current_ >= top_ + rows_) {
            top_ = current_ - rows_ + 1;
        }
    }
    keepInView();
}

// Moves the rows only; the current entry stays and may go out of view.
void ListView::scroll(int delta) {
    top_ += delta;
    keepInView();
}

// Keeps the last page full: 20 entries in 5 rows allow a top of 0 to 15. A list that fits always
// starts at 0.
void ListView::keepInView() { top_ = std::clamp(top_, 0, std::max(0, count_ - rows_)); }

// Enter activates the current entry and stays unused when there is none, so the caller can tell
// that the list did nothing with it.
ListInput ListView::key(const KeyEvent& key, const EntryText& entry) {
    ListInput input;
    if (navigate(key, entry, input.moved)) {
        input.used = true;
    } else if (key.code == KeyEvent::Key::Enter && !key.alt && current_ >= 0) {
        input.used = input.activated = true;
    }
    return input;
}

ListInput ListView::mouse(const MouseEvent& mouse, int x, int y, int width) {
    using A = MouseEvent::Action;
    ListInput input;
    if (mouse.action == A::WheelUp || mouse.action == A::WheelDown) {
        scroll(mouse.action == A::WheelUp ? -3 : 3);
        input.used = true;
        return input;
    }
    // Only presses and double-clicks of the left button act; a release is reported as unused.
    if ((mouse.action != A::Press && mouse.action != A::DoubleClick) || mouse.button != 1) {
        return input;
    }
    input.used = true;
    // Tested before the entries, because the bar shares its rows with them and a press there must
    // not select.
    if (scrollBarPress(x, y, width)) {
        return input;
    }
    const int entry = entryAt(y);
    if (entry < 0) {
        return input;
    }
    // `moved` is set only for a different entry, so pressing the current one again does not count
    // as a change.
    if (entry != current_) {
        select(entry);
        input.moved = true;
    }
    input.activated = mouse.action == A::DoubleClick;
    return input;
}

// Tells the owner of an open list what the key means and changes nothing itself except by
// navigation. Other keys count as used even when navigation ignores them, so they go no further
// while the list is open.
DropDownKey ListView::dropDownKey(const KeyEvent& key, const EntryText& entry) {
    switch (key.code) {
        case KeyEvent::Key::Esc:
            return DropDownKey::Closed;
        case KeyEvent::Key::Enter:
            return DropDownKey::Chosen;
        case KeyEvent::Key::Tab:
        case KeyEvent::Key::BackTab:
            return DropDownKey::Passed;
        case KeyEvent::Key::Char:
            if (key.alt && !key.ctrl) {
                return DropDownKey::Passed;  // an access key of the window
            }
            [[fallthrough]];
        default: {
            bool moved = false;
            navigate(key, entry, moved);
            return DropDownKey::Used;
        }
    }
}

std::optional<int> ListView::dropDownMouse(const MouseEvent& mouse, int x, int y, int width) {
    using A = MouseEvent::Action;
    const bool press =
        (mouse.action == A::Press || mouse.action == A::DoubleClick) && mouse.button == 1;
    // Worked out before mouse() runs, from the rows as they stood at the press, since that call
    // may scroll them. A press on the scroll bar chooses nothing.
    const int entry = press && !(scrollBar() && x == width - 1) ? entryAt(y) : -1;
    this->mouse(mouse, x, y, width);  // the wheel, the scroll bar, the selection
    return entry >= 0 ? std::optional<int>(entry) : std::nullopt;
}

// Returns whether the key belongs to the list; `moved` tells whether the current entry changed. Up
// on the first entry is therefore used but does not move.
bool ListView::navigate(const KeyEvent& key, const EntryText& entry, bool& moved) {
    moved = false;
    if (key.alt || key.ctrl) {
        return false;
    }
    int target = current_;
    using K = KeyEvent::Key;
    switch (key.code) {
        case K::Up:
            target = current_ < 0 ? 0 : current_ - 1;
            break;
        case K::Down:
            target = current_ + 1;
            break;
        case K::PageUp:
            // A page is one row less than the view, so one entry stays in sight: 4 entries with 5
            // rows. A view of one row still moves by 1.
            target = current_ - std::max(1, rows_ - 1);
            break;
        case K::PageDown:
            // With none current, -1 counts as 0 here, so the step is a full page from the first
            // entry.
            target = std::max(0, current_) + std::max(1, rows_ - 1);
            break;
        case K::Home:
            target = 0;
            break;
        case K::End:
            target = count_ - 1;
            break;
        case K::Char: {
            if (key.ch <= ' ') {
                return false;
            }
            target = nextStartingWith(dos::upperName(static_cast<char>(key.ch)), entry);
            break;
        }
        default:
            return false;
    }
    // An empty list takes the key and does nothing. Leaving here also keeps the clamp below from
    // getting an upper bound of -1, under its lower one.
    if (count_ == 0) {
        return true;
    }
    target = std::clamp(target, 0, count_ - 1);
    moved = target != current_;
    select(target);
    return true;
}

int ListView::nextStartingWith(char letter, const EntryText& entry) const {
    // An entry's first character that is not a blank, in upper case (0 for none).
    const auto initial = [&](int i) {
        const std::string_view text = entry(i);
        const auto first = text.find_first_not_of(' ');
        return first == std::string_view::npos
                   ? 0
                   : static_cast<unsigned char>(dos::upperName(text[first]));
    };
    const auto wanted = static_cast<unsigned char>(letter);
    // Halving needs the entries ordered by their upper-case first letter. It asks for about 20
    // texts per edge in a million entries, where a scan could ask for all of them.
    if (sortedByName_) {
        // The run of entries that start with the letter: [from, to).
        const auto entries = std::views::iota(0, count_);
        const auto runEdge = [&](auto before) {
            return static_cast<int>(std::ranges::partition_point(entries, before) -
                                    entries.begin());
        };
        const int from = runEdge([&](int i) { return initial(i) < wanted; });
        const int to = runEdge([&](int i) { return initial(i) <= wanted; });
        if (from == to) {
            return current_;
        }
        // Steps through the run and wraps to its start. With initials A B B C and the letter B,
        // the run is 1 to 2: from entry 0 it goes to 1, from 1 to 2, and from 2 back to 1.
        return current_ >= from && current_ + 1 < to ? current_ + 1 : from;
    }
    for (int step = 1; step <= count_; ++step) {
        // Starts after the current entry and tries that entry last: with 4 entries and 2 current,
        // the order is 3, 0, 1, 2. With none current it starts at 0.
        const int candidate = (std::max(current_, -1) + step) % count_;
        if (initial(candidate) == wanted) {
            return candidate;
        }
    }
    return current_;
}

int ListView::entryAt(int row) const {
    const int entry = top_ + row;
    return row >= 0 && entry < count_ ? entry : -1;
}

// Returns true for a press anywhere in the bar's column, even when the list is already at its end
// and cannot scroll.
bool ListView::scrollBarPress(int x, int y, int width) {
    if (!scrollBar() || x != width - 1) {
        return false;
    }
    if (y == 0) {
        scroll(-1);
    } else if (y == rows_ - 1) {
        scroll(1);
    } else {
        // A press on the track pages toward it.
        const int thumb = rows_ > 2 ? 1 + top_ * (rows_ - 3) / std::max(1, count_ - rows_) : 1;
        scroll(y < thumb ? -(rows_ - 1) : rows_ - 1);
    }
    return true;
}

void ListView::draw(Surface& surface, const EntryText& entry, std::uint8_t attr,
                    std::uint8_t currentAttr, bool focused) const {
    const bool bar = scrollBar();
    const int textWidth = surface.width() - (bar ? 1 : 0);
    for (int row = 0; row < rows_; ++row) {
        const int index = entryAt(row);
        // The test for index >= 0 matters when none is current: blank rows give -1 too, and would
        // otherwise be drawn as the current entry.
        const std::uint8_t rowAttr = index >= 0 && index == current_ ? currentAttr : attr;
        surface.fill(Rect{0, row, textWidth, 1}, ' ', rowAttr);
        if (index >= 0) {
            std::string_view text = entry(index);
            if (static_cast<int>(text.size()) > textWidth) {
                text = text.substr(0, static_cast<std::size_t>(std::max(0, textWidth)));
            }
            surface.text(0, row, text, rowAttr);
        }
    }
    // The current entry can be scrolled out of view, in which case the focus mark falls back to
    // the top-left cell, as it does when none is current.
    const bool currentShown = current_ >= top_ && current_ < top_ + rows_;
    if (focused && currentShown) {
        surface.markFocus(Rect{0, current_ - top_, textWidth, 1});
    } else if (focused && textWidth > 0) {
        const int first = entryAt(0);
        const std::string_view text = first >= 0 ? entry(first) : std::string_view();
        // Redraws the first character in the current entry's colours, or a blank in an empty list,
        // so the focus can still be seen.
        surface.put(0, 0, text.empty() ? ' ' : static_cast<std::uint8_t>(text[0]), currentAttr);
        surface.markFocus(Rect{0, 0, 1, 1});
    }
    if (bar) {
        const int x = surface.width() - 1;
        for (int row = 0; row < rows_; ++row) {
            surface.put(x, row, kTrack, attr);
        }
        // The arrows go over the track drawn above, at both ends of the bar.
        surface.put(x, 0, kArrowUp, attr);
        surface.put(x, rows_ - 1, kArrowDown, attr);
        if (rows_ > 2) {
            // Must match the formula in scrollBarPress, or presses would page the wrong way. With
            // 50 entries, 10 rows and a top of 20 it gives 1 + 20 * 7 / 40 = 4; the ends give 1
            // and rows_ - 2, just inside the arrows.
            const int thumb = 1 + top_ * (rows_ - 3) / std::max(1, count_ - rows_);
            surface.put(x, thumb, kThumb, attr);
        }
    }
}

// `y` is the row the list drops from. On a 25-row screen with 10 entries, y = 10 leaves 14 rows
// below and gives 8 rows from row 11; y = 20 leaves only 4, so the list goes above, on rows 12 to
// 19.
Rect dropDownArea(int x, int y, int width, int entries, int screenHeight) {
    const int wanted = std::clamp(entries, 1, 8);
    const int below = screenHeight - (y + 1);
    const int above = y;
    // Below is preferred when everything fits or when there is at least as much room as above; the
    // list is then cut to the room there is, but keeps one row.
    if (below >= wanted || below >= above) {
        return Rect{x, y + 1, width, std::min(wanted, std::max(1, below))};
    }
    const int rows = std::min(wanted, above);
    return Rect{x, y - rows, width, rows};
}

}  // namespace forms

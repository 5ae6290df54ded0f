// The combo box.
#include "forms/combo_box.h"

#include <algorithm>

#include "forms/cell_screen.h"
#include "forms/toolkit.h"
#include "forms/window.h"

namespace forms {
namespace {

constexpr std::uint8_t kDropMark = 0x1F;  // ▼ at the right end of the line

}  // namespace

ComboBox::ComboBox(Window& window, const ControlDef& def)
    : DropDownControl(window, def), text_(def.caption) {}

void ComboBox::addItem(std::string text) {
    items_.add(std::move(text));
    // `view_` keeps its own count, so each change of `items_` must be passed on to it.
    view_.setCount(listCount());
}

void ComboBox::removeItem(int index, std::source_location where) {
    items_.remove(index, where);
    view_.setCount(listCount());
    listIndex_ = currentAfterRemoval(listIndex_, index);
}

// Drops the entries and the choice but leaves the text line as it is. No event is raised.
void ComboBox::clear() {
    items_.clear();
    view_.setCount(0);
    listIndex_ = -1;
    closePopup();
}

void ComboBox::setListIndex(int index, std::source_location where) {
    checkListIndexValue(index, listCount(), where);
    // Choosing none keeps the text and raises nothing; a real entry goes through `choose`, which
    // raises Click.
    if (index < 0) {
        listIndex_ = -1;
        return;
    }
    choose(index);
}

// Raises neither Change nor Click. With `replaceWhole_` off and the caret at 0, the next typed
// character goes in front of the new text instead of replacing it.
void ComboBox::setText(std::string text) {
    text_ = std::move(text);
    caret_ = 0;
    listIndex_ = -1;
    replaceWhole_ = false;
}

int ComboBox::openingEntry() const { return listIndex_ >= 0 ? listIndex_ : 0; }

std::string_view ComboBox::entryText(int entry) const { return items_[entry]; }

void ComboBox::chosen(int entry) { choose(entry); }

// The common path for keys, the list and `setListIndex`. The list is closed and the text, caret
// and index are set before Click is raised, so a handler sees the finished choice. An entry out of
// range only closes the list. Choosing the current entry again still raises Click.
void ComboBox::choose(int entry) {
    closePopup();
    if (entry < 0 || entry >= listCount()) {
        return;
    }
    text_ = items_[entry];
    caret_ = 0;
    listIndex_ = entry;
    replaceWhole_ = true;
    raise(EventKind::Click);
}

// Edited text no longer stands for an entry, so the choice is dropped before Change handlers run.
void ComboBox::edited() {
    listIndex_ = -1;
    replaceWhole_ = false;
    raise(EventKind::Change);
}

void ComboBox::draw(Surface& surface, const DrawContext& context) const {
    const std::uint8_t colour = textAttr(context);
    const std::uint8_t inverse = inverseAttr();
    const int textWidth = std::max(0, width() - 1);
    surface.fill(Rect{0, 0, width(), height()}, ' ', colour);
    // Scrolls just far enough to keep the caret in the last text cell. With width 10 the text has
    // 9 cells; a caret at 12 gives offset 4 and is drawn at column 8.
    const int offset = std::max(0, caret_ - (textWidth - 1));
    // `substr` throws for a start beyond the end. At width 1 there are no text cells and the
    // offset is `caret_` + 1, which can pass the end.
    if (offset < static_cast<int>(text_.size())) {
        surface.text(0, 0,
                     std::string_view(text_).substr(static_cast<std::size_t>(offset),
                                                    static_cast<std::size_t>(textWidth)),
                     colour);
    }
    if (context.focused && !dropped() && enabled()) {
        // The caret: the cell where typing goes, shown inverted.
        const int x = caret_ - offset;
        // Behind the last character there is nothing to invert, so a blank carries the caret.
        const std::uint8_t under =
            caret_ < static_cast<int>(text_.size())
                ? static_cast<std::uint8_t>(text_[static_cast<std::size_t>(caret_)])
                : ' ';
        surface.put(x, 0, under, inverse);
        surface.markFocus(Rect{x, 0, 1, 1});
    }
    surface.put(width() - 1, 0, kDropMark, inverse);
}

bool ComboBox::key(const KeyEvent& key) {
    using K = KeyEvent::Key;
    // The drop-down part sees each key first; a value means it has settled the key, and no value
    // leaves it to the line below.
    if (const auto used = dropDownKey(key)) {
        return *used;
    }
    if (key.alt || key.ctrl) {
        return false;
    }
    const int length = static_cast<int>(text_.size());
    const bool caretMove =
        key.code == K::Left || key.code == K::Right || key.code == K::Home || key.code == K::End;
    const bool edit =
        key.code == K::Backspace || key.code == K::Delete || (key.code == K::Char && key.ch >= ' ');
    // A caret move only ends the whole replacement here; the move itself happens in the switch.
    // After choosing "ABC", End and then "d" give "ABCd", while "d" alone gives "d".
    if (caretMove) {
        replaceWhole_ = false;
    } else if (edit && replaceWhole_) {
        // The chosen entry's text goes as a whole: cleared, and a typed character takes its place.
        text_.clear();
        caret_ = 0;
        if (key.code == K::Char) {
            text_.push_back(static_cast<char>(key.ch));
            caret_ = 1;
        }
        edited();
        return true;
    }
    switch (key.code) {
        case K::Up:
            if (listIndex_ > 0) {
                choose(listIndex_ - 1);
            } else if (listIndex_ < 0 && !items_.empty()) {
                choose(0);
            }
            return true;
        case K::Down:
            if (listIndex_ + 1 < listCount()) {
                choose(listIndex_ + 1);
            }
            return true;
        case K::Left:
            caret_ = std::max(0, caret_ - 1);
            return true;
        case K::Right:
            caret_ = std::min(length, caret_ + 1);
            return true;
        case K::Home:
            caret_ = 0;
            return true;
        case K::End:
            caret_ = length;
            return true;
        case K::Backspace:
            // Change is raised only when a character really goes; at the start of the text the key
            // is used up without effect.
            if (caret_ > 0) {
                text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
                --caret_;
                edited();
            }
            return true;
        case K::Delete:
            if (caret_ < length) {
                text_.erase(static_cast<std::size_t>(caret_), 1);
                edited();
            }
            return true;
        case K::Char:
            // Codes below the blank are not text and are reported as unused.
            if (key.ch >= ' ') {
                text_.insert(text_.begin() + caret_, static_cast<char>(key.ch));
                ++caret_;
                edited();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void ComboBox::mouse(const MouseEvent& mouse, int x, int) {
    using A = MouseEvent::Action;
    if (mouse.action != A::Press || mouse.button != 1) {
        return;
    }
    // A press on the line while the list is open only closes it; the caret stays where it was.
    if (dropped()) {
        closePopup();
    } else if (x == width() - 1) {
        // Opening by the mark keeps the caret and `replaceWhole_`, unlike a press in the text.
        open();
    } else {
        caret_ = std::min(static_cast<int>(text_.size()), x);
        replaceWhole_ = false;
        if (x >= 0) {
            open();
        }
    }
}

}  // namespace forms

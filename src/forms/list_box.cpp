// The list box.
#include "forms/list_box.h"

#include "forms/cell_screen.h"
#include "forms/error.h"

namespace forms {

ListBox::ListBox(Window& window, const ControlDef& def) : Control(window, def) {
    view_.setRows(def.height);
}

void ListBox::addItem(std::string text) {
    items_.push_back(std::move(text));
    view_.setCount(listCount());
}

void ListBox::removeItem(int index, std::source_location where) {
    if (index < 0 || index >= listCount()) {
        throw RuntimeError(5, where);
    }
    items_.erase(items_.begin() + index);
    const int current = view_.current();
    view_.setCount(listCount());
    if (current == index) {
        view_.select(-1);
    } else if (current > index) {
        view_.select(current - 1);
    }
}

void ListBox::clear() {
    items_.clear();
    view_.setCount(0);
    view_.select(-1);
}

const std::string& ListBox::list(int index, std::source_location where) const {
    if (index < 0 || index >= listCount()) {
        throw RuntimeError(381, where);
    }
    return items_[static_cast<std::size_t>(index)];
}

void ListBox::setListIndex(int index, std::source_location where) {
    if (index < -1 || index >= listCount()) {
        throw RuntimeError(380, where);
    }
    view_.select(index);
    raise(EventKind::Click);
}

std::string ListBox::text() const {
    const int current = view_.current();
    return current >= 0 ? items_[static_cast<std::size_t>(current)] : std::string();
}

void ListBox::draw(Surface& surface, const DrawContext& context) const {
    const std::uint8_t colour = textAttr(context);
    const std::uint8_t current = currentEntryAttr(context);
    view_.draw(
        surface, [this](int i) { return std::string_view(items_[static_cast<std::size_t>(i)]); },
        colour, current);
}

bool ListBox::key(const KeyEvent& key) {
    bool moved = false;
    if (view_.navigate(
            key, [this](int i) { return std::string_view(items_[static_cast<std::size_t>(i)]); },
            moved)) {
        if (moved) {
            raise(EventKind::Click);
        }
        return true;
    }
    if (key.code == KeyEvent::Key::Enter && !key.alt && view_.current() >= 0) {
        raise(EventKind::DblClick);
        return true;
    }
    return false;
}

void ListBox::mouse(const MouseEvent& mouse, int x, int y) {
    using A = MouseEvent::Action;
    if (mouse.action == A::WheelUp || mouse.action == A::WheelDown) {
        view_.scroll(mouse.action == A::WheelUp ? -3 : 3);
        return;
    }
    if ((mouse.action != A::Press && mouse.action != A::DoubleClick) || mouse.button != 1) {
        return;
    }
    if (view_.scrollBarPress(x, y, width())) {
        return;
    }
    const int entry = view_.entryAt(y);
    if (entry < 0) {
        return;
    }
    if (entry != view_.current()) {
        view_.select(entry);
        raise(EventKind::Click);
    }
    if (mouse.action == A::DoubleClick) {
        raise(EventKind::DblClick);
    }
}

}  // namespace forms

// The list box.
#include "forms/list_box.h"

#include "forms/cell_screen.h"
#include "forms/error.h"
#include "forms/error_numbers.h"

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
        throw RuntimeError(rt::kIllegalFunctionCall, where);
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
        throw RuntimeError(rt::kInvalidPropertyArrayIndex, where);
    }
    return items_[static_cast<std::size_t>(index)];
}

void ListBox::setListIndex(int index, std::source_location where) {
    if (index < -1 || index >= listCount()) {
        throw RuntimeError(rt::kInvalidPropertyValue, where);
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
    const ListInput input = view_.key(
        key, [this](int i) { return std::string_view(items_[static_cast<std::size_t>(i)]); });
    raiseFor(input);
    return input.used;
}

void ListBox::mouse(const MouseEvent& mouse, int x, int y) {
    raiseFor(view_.mouse(mouse, x, y, width()));
}

void ListBox::raiseFor(const ListInput& input) {
    if (input.moved) {
        raise(EventKind::Click);
    }
    if (input.activated) {
        raise(EventKind::DblClick);
    }
}

}  // namespace forms

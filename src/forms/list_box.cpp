// The list box.
#include "forms/list_box.h"

namespace forms {

// Keeps the entries in an EntryList and their count in the view, which holds the current entry and
// the scroll position. Whatever changes the entries must pass the new count on, or the view would
// draw and select by the old one.
void ListBox::addItem(std::string text) {
    items_.add(std::move(text));
    view_.setCount(listCount());
}

void ListBox::removeItem(int index, std::source_location where) {
    items_.remove(index, where);
    // Read before setCount, which may itself lower the current entry to fit the shorter list.
    const int current = view_.current();
    view_.setCount(listCount());
    if (const int after = currentAfterRemoval(current, index); after != current) {
        view_.select(after);
    }
}

void ListBox::clear() {
    items_.clear();
    view_.setCount(0);
    view_.select(-1);
}

void ListBox::setListIndex(int index, std::source_location where) {
    checkListIndexValue(index, listCount(), where);
    view_.select(index);
    raise(EventKind::Click);
}

std::string ListBox::text() const {
    const int current = view_.current();
    return current >= 0 ? items_[current] : std::string();
}

}  // namespace forms

// The common part of the list box and the file and directory lists.
#include "forms/list_control.h"

namespace forms {

// Joins a scrolling view to a control: keys and mouse actions go to the view, and its answer comes
// back through listInput, which turns it into events. Derived lists supply the text of each entry
// and keep the view's count up to date.
ListControl::ListControl(Window& window, const ControlDef& def) : Control(window, def) {
    view_.setRows(def.height);
}

void ListControl::draw(Surface& surface, const DrawContext& context) const {
    view_.draw(
        surface, [this](int i) { return entryText(i); }, textAttr(context),
        currentEntryAttr(context), context.focused && enabled());
}

bool ListControl::key(const KeyEvent& key) {
    const ListInput input = view_.key(key, [this](int i) { return searchText(i); });
    listInput(input);
    return input.used;
}

void ListControl::mouse(const MouseEvent& mouse, int x, int y) {
    listInput(view_.mouse(mouse, x, y, width()));
}

void ListControl::listInput(const ListInput& input) {
    // Click comes before DblClick, so a double-click that also moves to another entry reports the
    // new entry first.
    if (input.moved) {
        raise(EventKind::Click);
    }
    if (input.activated) {
        raise(EventKind::DblClick);
    }
}

}  // namespace forms

// The common part of the controls that show a column of entries in their own area (the list
// box and the file and directory lists): the scrolling view of the entries, drawing its
// visible rows, and the keys and mouse that move in it.
#pragma once

#include <string_view>

#include "forms/control.h"
#include "forms/list_view.h"

namespace forms {

class ListControl : public Control {
  public:
    /// A view of as many rows as the control is high.
    ListControl(Window& window, const ControlDef& def);

    /// The current entry, -1 for none.
    int listIndex() const { return view_.current(); }
    /// The entry on the first visible row.
    int topIndex() const { return view_.topEntry(); }

    void draw(Surface& surface, const DrawContext& context) const override;
    bool key(const KeyEvent& key) override;
    void mouse(const MouseEvent& mouse, int x, int y) override;

  protected:
    /// The text of entry `entry` as shown.
    virtual std::string_view entryText(int entry) const = 0;
    /// The text a typed letter finds entry `entry` by: the text shown.
    virtual std::string_view searchText(int entry) const { return entryText(entry); }
    /// What a key or a mouse action did in the list: Click when the current entry changed,
    /// DblClick when it was activated.
    virtual void listInput(const ListInput& input);

    ListView view_;
};

}  // namespace forms

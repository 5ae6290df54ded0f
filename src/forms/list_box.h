// The list box: entries in the order added, one current entry (`ListIndex`), Click when
// the current entry changes, DblClick on a double-click or Enter.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/list_view.h"

namespace forms {

class ListBox : public Control {
  public:
    ListBox(Window& window, const ControlDef& def);

    /// Appends an entry at the end.
    void addItem(std::string text);
    /// Removes entry `index`; raises 5 for an index out of range.
    void removeItem(int index, std::source_location where = std::source_location::current());
    void clear();
    int listCount() const { return static_cast<int>(items_.size()); }
    /// Entry `index`; raises 381 for an index out of range.
    const std::string& list(int index,
                            std::source_location where = std::source_location::current()) const;
    /// The current entry, -1 for none.
    int listIndex() const { return view_.current(); }
    /// Makes entry `index` current (-1: none) and raises Click; raises 380 out of range.
    void setListIndex(int index, std::source_location where = std::source_location::current());
    /// The current entry's text, "" for none.
    std::string text() const;
    /// The entry on the first visible row.
    int topIndex() const { return view_.topEntry(); }

    void draw(Surface& surface, const DrawContext& context) const override;
    bool key(const KeyEvent& key) override;
    void mouse(const MouseEvent& mouse, int x, int y) override;

  private:
    /// Click when the current entry changed, DblClick when it was activated.
    void raiseFor(const ListInput& input);
    std::vector<std::string> items_;
    ListView view_;
};

}  // namespace forms

// The list box: entries in the order added, one current entry (`ListIndex`), Click when
// the current entry changes, DblClick on a double-click or Enter.
#pragma once

#include <source_location>
#include <string>

#include "forms/entry_list.h"
#include "forms/list_control.h"

namespace forms {

class ListBox : public ListControl {
  public:
    using ListControl::ListControl;

    /// Appends an entry at the end.
    void addItem(std::string text);
    /// Removes entry `index`; raises 5 for an index out of range.
    void removeItem(int index, std::source_location where = std::source_location::current());
    void clear();
    int listCount() const { return items_.count(); }
    /// Entry `index`; raises 381 for an index out of range.
    const std::string& list(int index,
                            std::source_location where = std::source_location::current()) const {
        return items_.at(index, where);
    }
    /// Makes entry `index` current (-1: none) and raises Click; raises 380 out of range.
    void setListIndex(int index, std::source_location where = std::source_location::current());
    /// The current entry's text, "" for none.
    std::string text() const;

  protected:
    std::string_view entryText(int entry) const override { return items_[entry]; }

  private:
    EntryList items_;
};

}  // namespace forms

// The combo box: an editable text line with a drop-down list of entries in the order added.
// Alt+Down or F4 opens the list; Enter (or a click) chooses the highlighted entry, which
// becomes the text and `ListIndex` and raises Click; Esc closes the list. Up and Down on the
// closed line choose the previous or next entry. Editing the text raises Change. The text of a
// chosen entry is taken whole by the next edit: a typed character replaces it, Backspace or
// Delete clears it; a caret move first (Left, Right, Home, End, a click) edits it in place.
#pragma once

#include <optional>
#include <source_location>
#include <string>

#include "forms/drop_down_control.h"
#include "forms/entry_list.h"

namespace forms {

class ComboBox : public DropDownControl {
  public:
    ComboBox(Window& window, const ControlDef& def);

    /// Appends an entry at the end of the list.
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
    /// The chosen entry, -1 when none is (the text was typed or set).
    int listIndex() const { return listIndex_; }
    /// Chooses entry `index` (its text becomes the text) and raises Click; -1 chooses none.
    /// Raises 380 out of range.
    void setListIndex(int index, std::source_location where = std::source_location::current());
    const std::string& text() const { return text_; }
    /// Sets the text line; the chosen entry becomes none.
    void setText(std::string text);

    void draw(Surface& surface, const DrawContext& context) const override;
    bool key(const KeyEvent& key) override;
    void mouse(const MouseEvent& mouse, int x, int y) override;

  protected:
    int entryCount() const override { return listCount(); }
    std::string_view entryText(int entry) const override;
    void chosen(int entry) override;
    int openingEntry() const override;

  private:
    void choose(int entry);
    void edited();

    EntryList items_;
    std::string text_;
    int listIndex_ = -1;
    int caret_ = 0;
    bool replaceWhole_ = false;  ///< the text is a chosen entry's: the next edit replaces it
};

}  // namespace forms

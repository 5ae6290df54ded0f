// The scrolling and selection of a column of list entries, shared by the list box, the
// file, directory and drive lists and the combo box's drop-down: which entry is current,
// which is the first row shown, the keys that move, and drawing only the visible rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "forms/event.h"
#include "forms/geometry.h"
#include "forms/surface.h"

namespace forms {

/// What a key or a mouse action did in a list.
struct ListInput {
    bool used = false;       ///< the list took it
    bool moved = false;      ///< the current entry changed
    bool activated = false;  ///< Enter or a double-click on the current entry
};

/// What a key did to an open drop-down list.
enum class DropDownKey {
    Used,    ///< it moved in the list
    Closed,  ///< Esc: the list closes, nothing chosen
    Passed,  ///< Tab, Shift+Tab or Alt+letter: the list closes and the key goes on to the window
    Chosen,  ///< Enter: the current entry is chosen
};

class ListView {
  public:
    /// Gives the text of entry `i` as shown.
    using EntryText = std::function<std::string_view(int)>;

    int count() const { return count_; }
    /// The current (selected) entry, -1 for none.
    int current() const { return current_; }
    /// The entry on the first visible row.
    int topEntry() const { return top_; }
    int rows() const { return rows_; }

    /// The number of entries changed: the current entry and the scroll stay in range.
    void setCount(int count);
    void setRows(int rows);
    /// Makes `entry` current (-1 for none) and scrolls it into view.
    void select(int entry);
    /// Scrolls by `delta` rows without changing the current entry (the mouse wheel).
    void scroll(int delta);
    /// Whether the entries need a scroll bar (more entries than rows, at least 2 rows).
    bool scrollBar() const { return count_ > rows_ && rows_ >= 2; }

    /// The entries are in DOS name order (ignoring case), as the file list keeps them: the
    /// entries that start with a letter are one run, which a typed letter finds by halving.
    void setSortedByName(bool sorted) { sortedByName_ = sorted; }

    /// Moves the current entry for Up, Down, PgUp, PgDn, Home, End and a typed letter (the
    /// next entry that starts with it, ignoring case). Returns whether the key was one of
    /// these; `moved` tells whether the current entry changed.
    bool navigate(const KeyEvent& key, const EntryText& entry, bool& moved);

    /// A key of a list: the moves of `navigate`, and Enter on the current entry activates it.
    ListInput key(const KeyEvent& key, const EntryText& entry);
    /// A mouse action at view cell (x, y) of a list `width` wide: the wheel and the scroll bar
    /// scroll, a left press selects the entry under it, a double-click also activates it.
    ListInput mouse(const MouseEvent& mouse, int x, int y, int width);

    /// A key while the list is an open drop-down.
    DropDownKey dropDownKey(const KeyEvent& key, const EntryText& entry);
    /// A mouse action at cell (x, y) of an open drop-down `width` wide: the wheel and the
    /// scroll bar scroll; a left press or double-click on an entry gives that entry.
    std::optional<int> dropDownMouse(const MouseEvent& mouse, int x, int y, int width);

    /// The entry shown on view row `row`, or -1 below the last entry.
    int entryAt(int row) const;
    /// Handles a press in the scroll bar column at `row`; returns whether it was there.
    bool scrollBarPress(int x, int y, int width);

    /// Draws the visible rows into `surface` (one entry per row, its full width), the
    /// current entry in `currentAttr`, and the scroll bar when needed. A `focused` list that
    /// shows no current entry (it has none, or it is scrolled out of view) marks its focus
    /// with the first cell of its top row in `currentAttr`, the character there kept.
    void draw(Surface& surface, const EntryText& entry, std::uint8_t attr, std::uint8_t currentAttr,
              bool focused = false) const;

  private:
    void keepInView();
    /// The next entry after the current one that starts with `letter` (upper case), wrapping;
    /// the current one when none does.
    int nextStartingWith(char letter, const EntryText& entry) const;

    int count_ = 0;
    int current_ = -1;
    int top_ = 0;
    int rows_ = 1;
    bool sortedByName_ = false;
};

/// Where a drop-down list of `entries` rows opens under (or, without room, over) a one-row
/// control at screen cell (x, y) of `width` columns: at most 8 rows.
Rect dropDownArea(int x, int y, int width, int entries, int screenHeight);

}  // namespace forms

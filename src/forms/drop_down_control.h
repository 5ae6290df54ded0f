// The common part of the controls with a drop-down list (the combo box and the drive list):
// the list's place under (or over) the control's line, drawing it, and the keys and mouse
// while it is open.
#pragma once

#include <optional>
#include <string_view>

#include "forms/control.h"
#include "forms/list_view.h"

namespace forms {

class DropDownControl : public Control {
  public:
    using Control::Control;

    bool dropped() const { return dropped_; }

    void blur() override { closePopup(); }
    std::optional<Rect> popupArea() const override;
    void drawPopup(Surface& screen, const DrawContext& context) const override;
    void popupMouse(const MouseEvent& mouse, int x, int y) override;
    void closePopup() override { dropped_ = false; }

  protected:
    /// The entries of the list.
    virtual int entryCount() const = 0;
    virtual std::string_view entryText(int entry) const = 0;
    /// An entry chosen in the open list, by Enter or the mouse; the list is closed.
    virtual void chosen(int entry) = 0;

    /// The entry highlighted when the list opens.
    virtual int openingEntry() const = 0;

    /// Opens the list.
    void open();
    /// The keys of the list: while it is open, every key (whether the control used it); while
    /// it is closed, Alt+Down and F4, which open it. Nothing for any other key.
    std::optional<bool> dropDownKey(const KeyEvent& key);
    /// The text of entry `i`, as the list view asks for it.
    ListView::EntryText entryTexts() const {
        return [this](int i) { return entryText(i); };
    }

    ListView view_;

  private:
    bool dropped_ = false;
};

}  // namespace forms

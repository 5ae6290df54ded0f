// The drive list: one line showing the current drive, with a drop-down of every drive of
// the DOS layer's table. Choosing a drive makes it DOS's current drive and raises Change.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "forms/drop_down_control.h"

namespace forms {

class DriveList : public DropDownControl {
  public:
    /// Starts on DOS's current drive.
    DriveList(Window& window, const ControlDef& def);

    /// The drive as "C:".
    std::string drive() const;
    /// Chooses a drive by its letter ("d", "D:", "D:\\X" all mean D:), makes it DOS's
    /// current drive and raises Change when it differs. Raises 68 for an invalid drive, 71
    /// for a drive that is not ready.
    void setDrive(std::string_view drive,
                  std::source_location where = std::source_location::current());
    int listCount() const { return static_cast<int>(letters_.size()); }
    /// "C:" for entry `index`; raises 381 out of range.
    std::string list(int index, std::source_location where = std::source_location::current()) const;
    int listIndex() const { return current_; }

    void draw(Surface& surface, const DrawContext& context) const override;
    bool key(const KeyEvent& key) override;
    void mouse(const MouseEvent& mouse, int x, int y) override;

  protected:
    int entryCount() const override { return listCount(); }
    std::string_view entryText(int entry) const override;
    void chosen(int entry) override;
    int openingEntry() const override;

  private:
    void choose(int entry, std::source_location where);

    std::vector<char> letters_;
    std::vector<std::string> shown_;
    int current_ = 0;
};

}  // namespace forms

// The directory list: the path from the drive's root down to the current directory, then
// the current directory's subdirectories, as an indented tree. The user opens a directory by
// double-clicking it (or Enter); each change of `Path`, by the user or by code, raises Change.
// The list never changes DOS's current directory.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "forms/list_control.h"

namespace forms {

class DirList : public ListControl {
  public:
    /// Starts on DOS's current drive and directory.
    DirList(Window& window, const ControlDef& def);

    /// The directory shown as open, in DOS form ("C:\\" at a root, "C:\\DOCS" below it).
    const std::string& path() const { return path_; }
    /// Opens another directory ("D:" alone: that drive's current directory) and raises
    /// Change when the path differs. Raises 68 for an invalid drive, 71 for a drive that is
    /// not ready, 76 for a missing directory.
    void setPath(std::string_view path,
                 std::source_location where = std::source_location::current());
    /// Re-reads the subdirectories.
    void refresh(std::source_location where = std::source_location::current());

    int listCount() const { return static_cast<int>(rows_.size()); }
    /// The full path of the directory on row `index` of the tree.
    const std::string& list(int index,
                            std::source_location where = std::source_location::current()) const;
    /// The row of the open directory. `listIndex` is the highlighted row (0 is the root).
    int openRow() const { return openRow_; }

  protected:
    std::string_view entryText(int entry) const override {
        return rows_[static_cast<std::size_t>(entry)].shown;
    }
    /// A typed letter finds a directory by its name, not by its indentation or mark.
    std::string_view searchText(int entry) const override;
    /// Enter or a double-click opens the highlighted directory.
    void listInput(const ListInput& input) override;

  private:
    struct Row {
        std::string path;   ///< full DOS path
        std::string shown;  ///< indentation, folder mark and name
    };
    void read(std::string directory, std::source_location where);
    void open(int row);

    std::string path_;
    std::vector<Row> rows_;
    int openRow_ = 0;
};

}  // namespace forms

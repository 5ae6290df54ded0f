// The file list: the archive, normal and read-only files (not hidden or system files) of
// one directory whose names match its pattern, sorted by name. It reads the directory
// through the DOS layer and draws only its visible rows.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "dos/short_name.h"
#include "forms/list_control.h"

namespace forms {

class FileList : public ListControl {
  public:
    /// Starts on DOS's current drive and directory.
    FileList(Window& window, const ControlDef& def);

    /// The directory listed, in DOS form ("C:\\" at a root, "C:\\DOCS" below it).
    const std::string& path() const { return path_; }
    /// Lists another directory ("C:" alone: that drive's current directory). Raises 68 for
    /// an invalid drive, 71 for a drive that is not ready, 76 for a missing directory.
    void setPath(std::string_view path,
                 std::source_location where = std::source_location::current());
    const std::string& pattern() const { return pattern_; }
    /// Lists the directory again with another pattern ("*.TXT").
    void setPattern(std::string_view pattern,
                    std::source_location where = std::source_location::current());
    /// The selected file's name without directory, "" when none is selected.
    std::string fileName() const;
    /// Re-reads the directory; the selection stays on the same name while it exists.
    void refresh(std::source_location where = std::source_location::current());

    int listCount() const { return static_cast<int>(names_.size()); }
    /// Entry `index`; raises 381 for an index out of range.
    std::string list(int index, std::source_location where = std::source_location::current()) const;
    /// Selects entry `index` (-1: none); raises 380 out of range.
    void setListIndex(int index, std::source_location where = std::source_location::current());

  protected:
    std::string_view entryText(int entry) const override {
        return names_[static_cast<std::size_t>(entry)];
    }

  private:
    void read(std::string directory, std::source_location where);

    std::string path_;
    std::string pattern_;
    std::vector<dos::ShortName> names_;  // a million in a large folder: 13 bytes each
};

}  // namespace forms

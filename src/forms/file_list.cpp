// The file list.
#include "forms/file_list.h"

#include <algorithm>

#include "dos/path.h"
#include "forms/cell_screen.h"
#include "forms/entry_list.h"
#include "forms/list_source.h"
#include "forms/toolkit.h"
#include "forms/window.h"

namespace forms {

// Lists the files of one directory: read() is the one place that fills the names, and the
// constructor, setPath, setPattern and refresh all go through it. The names stay sorted without
// regard to case, because the view looks up a typed letter by halving a sorted list. Entry numbers
// are indexes into those names, so setPath, setPattern and refresh settle the selection again once
// the new names are in: none, or the same name for refresh.
FileList::FileList(Window& window, const ControlDef& def)
    : ListControl(window, def), pattern_(def.pattern) {
    view_.setSortedByName(true);  // its names are kept in DOS name order
    const dos::Dos& dos = window.toolkit().dos();
    // The start directory spelled as the lists spell every path.
    read(qualifyDirectory(dos, currentDirectoryPath(dos), std::source_location::current()),
         std::source_location::current());
}

void FileList::setPath(std::string_view path, std::source_location where) {
    const std::string directory = qualifyDirectory(window().toolkit().dos(), path, where);
    read(directory, where);
    view_.select(-1);
}

void FileList::setPattern(std::string_view pattern, std::source_location where) {
    pattern_ = std::string(pattern);
    read(path_, where);
    view_.select(-1);
}

std::string FileList::fileName() const {
    const int current = view_.current();
    return current >= 0 ? names_[static_cast<std::size_t>(current)].str() : std::string();
}

void FileList::refresh(std::source_location where) {
    // The name is saved before the reread, since an index may mean another file afterwards: when
    // entry 0 is deleted, the old entry 1 becomes entry 0.
    const std::string selected = fileName();
    read(path_, where);
    int keep = -1;
    if (!selected.empty()) {
        const auto found = std::find(names_.begin(), names_.end(), selected);
        if (found != names_.end()) {
            keep = static_cast<int>(found - names_.begin());
        }
    }
    view_.select(keep);
}

std::string FileList::list(int index, std::source_location where) const {
    checkEntryIndex(index, listCount(), where);
    return names_[static_cast<std::size_t>(index)].str();
}

void FileList::setListIndex(int index, std::source_location where) {
    checkListIndexValue(index, listCount(), where);
    view_.select(index);
}

// Reads into a local list first, so a directory that raises an error leaves the names, the path
// and the view as they were.
void FileList::read(std::string directory, std::source_location where) {
    // Archive, normal and read-only files only.
    std::vector<dos::ShortName> names = readVisibleNames(window().toolkit().dos(), directory,
                                                         pattern_, dos::EntryKind::Files, where);
    // Names that already arrive in order cost one pass and no sort.
    if (!std::is_sorted(names.begin(), names.end(), dos::lessIgnoringCase)) {
        dos::sortIgnoringCase(names);
    }
    names_ = std::move(names);
    path_ = std::move(directory);
    view_.setCount(listCount());
}

}  // namespace forms

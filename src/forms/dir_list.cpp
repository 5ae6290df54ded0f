// The directory list.
#include "forms/dir_list.h"

#include <algorithm>

#include "dos/path.h"
#include "forms/cell_screen.h"
#include "forms/entry_list.h"
#include "forms/list_source.h"
#include "forms/toolkit.h"
#include "forms/window.h"

namespace forms {
namespace {

// Folder marks of the tree (CP437): the open folders down to the current one, and the
// closed subfolders under it.
constexpr char kOpenMark = '\x1F';    // ▼
constexpr char kClosedMark = '\x10';  // ►

}  // namespace

DirList::DirList(Window& window, const ControlDef& def) : ListControl(window, def) {
    // The start directory spelled as the lists spell every path.
    const dos::Dos& dos = window.toolkit().dos();
    // Calls read directly instead of setPath, so filling the list for the first time raises no
    // Change.
    read(qualifyDirectory(dos, currentDirectoryPath(dos), std::source_location::current()),
         std::source_location::current());
}

void DirList::setPath(std::string_view path, std::source_location where) {
    const std::string directory = qualifyDirectory(window().toolkit().dos(), path, where);
    // Must be compared before read, which replaces path_. The tree is read again even when the
    // path is the same; only the event depends on the difference.
    const bool changed = directory != path_;
    read(directory, where);
    if (changed) {
        raise(EventKind::Change);
    }
}

void DirList::refresh(std::source_location where) { read(path_, where); }

const std::string& DirList::list(int index, std::source_location where) const {
    checkEntryIndex(index, listCount(), where);
    return rows_[static_cast<std::size_t>(index)].path;
}

// Builds the new tree in local variables and stores it at the end, so an error thrown while
// reading the names leaves the old rows and path in place.
void DirList::read(std::string directory, std::source_location where) {
    std::vector<dos::ShortName> names = readVisibleNames(window().toolkit().dos(), directory, "*.*",
                                                         dos::EntryKind::Directories, where);
    if (!std::is_sorted(names.begin(), names.end(), dos::lessIgnoringCase)) {
        dos::sortIgnoringCase(names);
    }

    std::vector<Row> rows;
    // Relies on a qualified path, whose first three characters are the root, such as "C:\".
    const std::string root = directory.substr(0, 3);
    rows.push_back({root, std::string(1, kOpenMark) + root});
    std::size_t start = 3;
    int level = 1;
    // For "C:\DOCS\OLD" the first pass finds the backslash at 7 and adds "C:\DOCS" at level 1; the
    // second finds none and adds the whole path at level 2, leaving level 3 for the subfolders. At
    // a root the loop does not run.
    while (start < directory.size()) {
        std::size_t end = directory.find('\\', start);
        if (end == std::string::npos) {
            end = directory.size();
        }
        rows.push_back(
            {directory.substr(0, end), std::string(static_cast<std::size_t>(level), ' ') +
                                           kOpenMark + directory.substr(start, end - start)});
        start = end + 1;
        ++level;
    }
    // Taken before the subfolders are added, so it is the row of the directory itself: 2 in the
    // example above, 0 at a root.
    const int open = static_cast<int>(rows.size()) - 1;
    for (const dos::ShortName& name : names) {
        rows.push_back(
            {joinPath(directory, name),
             std::string(static_cast<std::size_t>(level), ' ') + kClosedMark + name.str()});
    }
    rows_ = std::move(rows);
    openRow_ = open;
    path_ = std::move(directory);
    view_.setCount(listCount());
    view_.select(openRow_);
}

void DirList::open(int row) {
    if (row >= 0 && row < listCount()) {
        // A copy, because setPath replaces rows_ while the choice is still running.
        const std::string path = rows_[static_cast<std::size_t>(row)].path;
        userChoice([&] { setPath(path); });
    }
}

std::string_view DirList::searchText(int entry) const {
    const std::string_view shown = entryText(entry);
    const auto mark = shown.find_first_of("\x1F\x10");
    // Skips the indentation as well as the mark, since the search finds the mark wherever it
    // stands.
    return mark == std::string_view::npos ? shown : shown.substr(mark + 1);
}

void DirList::listInput(const ListInput& input) {
    if (input.activated) {
        open(view_.current());
    }
}

}  // namespace forms

// Reading drives and directories for the lists, with DOS's run-time errors.
#include "forms/list_source.h"

#include <algorithm>

#include "dos/path.h"
#include "errors/dos_mapping.h"
#include "errors/numbers.h"
#include "errors/runtime_error.h"

namespace forms {
namespace {

// Turns paths into the one spelling the lists use and reads directories, raising run-time errors
// where DOS reports failure. qualifyDirectory checks the drive, lets DOS complete the path, then
// looks up each component on the disk. The two directory readers share readChecked, which checks a
// drive named in the path before it searches. The caller's source location travels along, so an
// error carries the place that asked.
bool hasDrive(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') {
        return false;
    }
    const char letter = dos::upperAscii(path[0]);
    return letter >= 'A' && letter <= 'Z';
}

// Maps the DOS error code to a run-time error as a directory read would report it.
[[noreturn]] void raiseReadError(std::uint16_t code, std::source_location where) {
    throw errors::RuntimeError(errors::runtimeErrorFor(code, errors::DosRequest::ReadDirectory),
                               where);
}

}  // namespace

// The drive table comes first, so readiness is asked only of a drive that exists. Either case of
// letter works.
void checkDrive(const dos::Dos& dos, char letter, std::source_location where) {
    const char drive = dos::upperAscii(letter);
    const auto letters = dos.driveLetters();
    if (std::find(letters.begin(), letters.end(), drive) == letters.end()) {
        throw errors::RuntimeError(errors::rt::kDeviceUnavailable, where);
    }
    if (!dos.driveReady(drive)) {
        throw errors::RuntimeError(errors::rt::kDiskNotReady, where);
    }
}

// Adds a backslash only where one is missing, so a root does not end up with two. An empty
// `directory` gives a path from the root, "\\NAME".
std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '\\') {
        path.push_back('\\');
    }
    path.append(name);
    return path;
}

// Drives count from 0 here, so drive 2 with "DOCS" below it gives "C:\\DOCS". If DOS cannot tell
// the directory, the root is returned.
std::string currentDirectoryPath(const dos::Dos& dos) {
    std::string path(1, static_cast<char>('A' + dos.currentDrive()));
    path += ":\\";
    std::string below;
    if (dos.currentDirectory(0, below)) {
        path += below;
    }
    return path;
}

std::string qualifyDirectory(const dos::Dos& dos, std::string_view path,
                             std::source_location where) {
    const char drive =
        hasDrive(path) ? dos::upperAscii(path[0]) : static_cast<char>('A' + dos.currentDrive());
    // Checked before any call that touches the drive, so a bad drive gives its own error and not a
    // path error.
    checkDrive(dos, drive, where);
    std::string qualified;
    if (hasDrive(path) && path.size() == 2) {
        // A bare drive means that drive's current directory.
        std::string below;
        // This call counts drives from 1, as 0 means the current one: 'C' - 'A' + 1 is 3.
        if (!dos.currentDirectory(static_cast<std::uint8_t>(drive - 'A' + 1), below)) {
            throw errors::RuntimeError(errors::rt::kPathNotFound, where);
        }
        qualified = std::string(1, drive) + ":\\" + below;
    } else {
        const dos::Status status = dos.qualify(path, qualified);
        if (!status) {
            raiseReadError(status.ax, where);
        }
    }
    // Trailing backslashes go, but the first three characters stay, because "C:\\" without its
    // backslash would no longer mean the root.
    while (qualified.size() > 3 && qualified.back() == '\\') {
        qualified.pop_back();
    }
    // Spell each component as the layer does (qualifying gives upper case).
    std::string spelled = qualified.substr(0, 3);
    // Walks the components after the root. For "C:\\DOCS\\OLD" the first runs from 3 to 7, giving
    // DOCS, and the next starts at 8, giving OLD. At a root the loop does not run.
    std::size_t start = 3;
    while (start < qualified.size()) {
        std::size_t end = qualified.find('\\', start);
        if (end == std::string::npos) {
            end = qualified.size();
        }
        const std::string component = qualified.substr(start, end - start);
        // The component serves as a search pattern below, so a wildcard would match some other
        // directory instead of naming one.
        if (component.find_first_of("*?") != std::string::npos) {
            throw errors::RuntimeError(errors::rt::kPathNotFound, where);
        }
        std::vector<dos::DirEntry> found;
        // Searches within the part already spelled, so each parent is known to exist before its
        // child is looked for.
        const dos::Status status =
            dos.searchDirectory(spelled, component, dos::EntryKind::Directories, found);
        if (!status) {
            raiseReadError(status.ax, where);
        }
        if (found.empty()) {
            throw errors::RuntimeError(errors::rt::kPathNotFound, where);
        }
        // The name as found on the disk replaces the qualified one, which gives one directory the
        // same path however it was typed.
        spelled = joinPath(spelled, found.front().name);
        start = end + 1;
    }
    return spelled;
}

namespace {

// Reads `directory` into `out` by `search`, with the run-time error of a read that fails.
template <class Out, class Search>
Out readChecked(const dos::Dos& dos, std::string_view directory, std::source_location where,
                Search&& search) {
    // A path without a drive letter skips this check and leaves any failure to the search itself.
    if (hasDrive(directory)) {
        checkDrive(dos, directory[0], where);
    }
    Out out;
    const dos::Status status = search(out);
    if (!status) {
        raiseReadError(status.ax, where);
    }
    return out;
}

}  // namespace

std::vector<dos::DirEntry> readDirectory(const dos::Dos& dos, std::string_view directory,
                                         std::string_view pattern, dos::EntryKind kind,
                                         std::source_location where) {
    return readChecked<std::vector<dos::DirEntry>>(dos, directory, where, [&](auto& entries) {
        return dos.searchDirectory(directory, pattern, kind, entries);
    });
}

std::vector<dos::ShortName> readVisibleNames(const dos::Dos& dos, std::string_view directory,
                                             std::string_view pattern, dos::EntryKind kind,
                                             std::source_location where) {
    return readChecked<std::vector<dos::ShortName>>(dos, directory, where, [&](auto& names) {
        return dos.listNames(directory, pattern, kind, names);
    });
}

}  // namespace forms

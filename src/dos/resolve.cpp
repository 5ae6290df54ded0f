// Locating DOS paths on the host: drive, current directory, `.` and `..`, then each
// component looked up in its folder's name table, ignoring case.
#include <sys/stat.h>

#include "dos/dos_impl.h"
#include "dos/path.h"

namespace dos {

// The separator is added only where the folder lacks one, so "/" and "a" give "/a" and not "//a".
std::string joinHost(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

// A critical failure travels whole beside an ok status, so the status alone does not tell that the
// call succeeded; other failures are reduced to their code.
Outcome Outcome::from(const HostFailure& failure) {
    if (failure.kind == HostFailure::Kind::Critical) {
        return Outcome{Status::ok(), failure};
    }
    return Outcome::fail(failure.code);
}

// Whatever is neither a regular file nor a directory, such as a socket or a device, has no DOS
// counterpart.
Kind Dos::Impl::kindOf(const host::FileInfo& info) {
    if (info.isRegular()) {
        return Kind::File;
    }
    if (info.isDirectory()) {
        return Kind::Directory;
    }
    return Kind::Invisible;
}

std::uint8_t Dos::Impl::attributesOf(std::string_view hostName, const host::FileInfo& info) {
    std::uint8_t a = info.isDirectory() ? attr::kDirectory : attr::kArchive;
    // Read-only reflects the owner's write permission and is set for files alone; a directory gets
    // neither this bit nor the archive bit.
    if (!info.isDirectory() && !info.ownerMayWrite()) {
        a |= attr::kReadOnly;
    }
    if (hiddenName(hostName)) {
        a |= attr::kHidden;
    }
    return a;
}

bool Dos::Impl::hiddenName(std::string_view hostName) {
    return !hostName.empty() && hostName.front() == '.';
}

// The letter is compared exactly, so it must be in the case the drives are stored in. The result
// points into `drives` and is good only while that list is unchanged; null means no such drive.
const Drive* Dos::Impl::findDrive(char letter) const {
    for (const Drive& d : drives) {
        if (d.letter == letter) {
            return &d;
        }
    }
    return nullptr;
}

std::string Dos::Impl::driveHost(const Drive& drive) const {
    std::string root = drive.hostRoot.string();
    // Stops at one character so that a root of "/" survives; "/srv/dos//" becomes "/srv/dos".
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root.empty() ? std::string("/") : root;
}

// An empty result means success, with `table` filled in by the cache; otherwise the host's error
// number comes back mapped to a DOS failure.
std::optional<HostFailure> Dos::Impl::folderTable(const std::string& hostFolder,
                                                  const host::FileInfo& info,
                                                  std::shared_ptr<const FolderTable>& table,
                                                  FolderCache::Use use) const {
    int error = cache.table(hostFolder, info, table, use);
    if (error == 0) {
        return std::nullopt;
    }
    return mapHostError(error, HostOp::Other, false);
}

namespace {

HostFailure dosFailure(std::uint16_t code) {
    return HostFailure{HostFailure::Kind::DosError, code, code};
}

HostFailure notReady() {
    return HostFailure{HostFailure::Kind::Critical, critical::kNotReady, err::kNotReady};
}

}  // namespace

// Resolves the text to components, walks the folders, then looks up the last name unless a
// directory was asked for. A missing folder is a failure, but a missing last name is not: the
// result is then empty of failure and `out.entry` is unset, which callers have to test. After a
// failure `out` may be partly filled.
std::optional<HostFailure> Dos::Impl::locate(std::string_view text, Purpose purpose, Located& out,
                                             bool creating) const {
    out = Located{};
    DosPath path;
    PathError parsed = parsePath(text, path);
    if (parsed == PathError::InvalidDrive) {
        return dosFailure(err::kInvalidDrive);
    }
    if (parsed == PathError::Malformed) {
        return dosFailure(err::kPathNotFound);
    }
    out.drive = path.drive.value_or(currentDrive);
    const Drive* drive = findDrive(out.drive);
    if (drive == nullptr) {
        return dosFailure(err::kInvalidDrive);
    }
    // A file or a search needs a last name to work on. Empty text answers file not found, while
    // "C:", "\" and "DIR\" answer path not found.
    if (purpose != Purpose::Directory && (path.components.empty() || path.trailingSeparator)) {
        return dosFailure(path.components.empty() && !path.absolute && !path.drive
                              ? err::kFileNotFound
                              : err::kPathNotFound);
    }

    // A drive with no recorded current directory is taken to be at its root.
    static const std::vector<std::string> kRoot;
    auto cwd = currentDirectories.find(out.drive);
    bool badIsLast = false;
    NameCheck check =
        absoluteComponents(path, cwd == currentDirectories.end() ? kRoot : cwd->second,
                           purpose == Purpose::Search, out.components, badIsLast);
    if (check != NameCheck::Valid) {
        // The position of the bad name picks the error: for a file, "DIR\TOOLONGNAME.TXT" is file
        // not found, but "TOOLONGNAME\A.TXT" is path not found.
        if (badIsLast && purpose == Purpose::File) {
            return dosFailure(err::kFileNotFound);
        }
        if (badIsLast && purpose == Purpose::Search) {
            // The search goes on, so that a missing folder in front of the bad pattern is still
            // reported. absoluteComponents left the pattern out; the empty component takes its
            // place, or the last folder would be mistaken for the name.
            out.findsNothing = true;
            out.components.push_back("");  // stands for the pattern that matches no name
        } else {
            return dosFailure(err::kPathNotFound);
        }
    }
    bool namesLast = purpose != Purpose::Directory;
    // Reached by paths such as "\DIR\..", which had components but resolve to the root and leave
    // no name.
    if (namesLast && out.components.empty()) {
        return dosFailure(err::kPathNotFound);
    }
    std::size_t folders = out.components.size() - (namesLast ? 1 : 0);
    // Two limits apply: the whole text with drive and name, and the folders alone without the last
    // name.
    if (qualifiedText(out.drive, out.components).size() > kMaxQualifiedLength ||
        directoryTextLength(out.components, folders) > kMaxDirectoryLength) {
        return dosFailure(err::kPathNotFound);
    }

    std::string host = driveHost(*drive);
    host::FileInfo info;
    // A drive whose root folder cannot be reached is a drive not ready, not a missing path.
    if (host::statPath(host, info) != 0 || !info.isDirectory()) {
        return notReady();
    }
    // On each turn `host` and `info` describe the same folder; both move on together to the one
    // found in it.
    for (std::size_t i = 0; i < folders; ++i) {
        std::shared_ptr<const FolderTable> table;
        if (auto failure = folderTable(host, info, table)) {
            // The first table read is that of the drive's root, so its failure counts against the
            // drive; deeper ones keep their own error.
            return i == 0 ? notReady() : *failure;
        }
        auto entry = table->findDosName(out.components[i]);
        // A miss may come from a table older than the folder. When the cache cannot rule that out,
        // the table is read afresh and the name tried once more before the path is given up.
        if (!entry && cache.mayMissChanges({info.device, info.inode})) {
            if (auto failure = folderTable(host, info, table, FolderCache::Use::Fresh)) {
                return *failure;
            }
            entry = table->findDosName(out.components[i]);
        }
        if (!entry) {
            return dosFailure(err::kPathNotFound);
        }
        // The entry is an index into this very table, and leads from the DOS name to the host's
        // spelling.
        std::string next = joinHost(host, table->hostNames[*entry]);
        if (host::statPath(next, info) != 0 || !info.isDirectory()) {
            return dosFailure(err::kPathNotFound);
        }
        host = std::move(next);
    }
    // For a directory the folder and the target are the same place. No table is loaded for it, so
    // `out.folder` and `out.entry` stay unset.
    if (!namesLast) {
        out.folderHost = host;
        out.folderInfo = info;
        out.hostPath = host;
        out.info = info;
        out.kind = Kind::Directory;
        return std::nullopt;
    }

    out.folderHost = host;
    out.folderInfo = info;
    // A search by a pattern lists the folder; one by a plain name looks it up.
    bool listing = purpose == Purpose::Search && !isPlainName(out.components.back());
    if (auto failure =
            folderTable(host, info, out.folder,
                        listing ? FolderCache::Use::Listing : FolderCache::Use::Lookup)) {
        // With no folders walked, this table is the root's, and the same rule as in the loop
        // applies.
        return folders == 0 ? notReady() : *failure;
    }
    // A pattern is matched by the caller against `out.folder`. The second test keeps the empty
    // placeholder from being looked up as a name.
    if (purpose == Purpose::Search && (listing || out.findsNothing)) {
        return std::nullopt;
    }
    out.entry = out.folder->findDosName(out.components.back());
    // With `creating` set, a miss is accepted without reading the folder again.
    if (!out.entry && !creating && cache.mayMissChanges({info.device, info.inode})) {
        if (auto failure = folderTable(host, info, out.folder, FolderCache::Use::Fresh)) {
            return *failure;
        }
        // Looked up again because an entry is valid only for the table it came from, and
        // `out.folder` has just been replaced.
        out.entry = out.folder->findDosName(out.components.back());
    }
    // A search by plain name ends here with `out.entry` set but without host path, file
    // information or kind.
    if (purpose == Purpose::Search || !out.entry) {
        return std::nullopt;
    }
    out.hostPath = joinHost(host, out.folder->hostNames[*out.entry]);
    // The name is taken in the folder even if its target cannot be examined, so this is no
    // failure: the entry stays set and the kind alone tells the difference.
    if (host::statPath(out.hostPath, out.info) != 0) {
        out.kind = Kind::Invisible;  // a dangling link
    } else {
        out.kind = kindOf(out.info);
    }
    return std::nullopt;
}

}  // namespace dos

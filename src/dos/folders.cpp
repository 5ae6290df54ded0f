// Resolving a path's components on the host: each folder looked up in its parent's table,
// ignoring case, then the last component as the request has it; and the one rule that reads
// a folder again for a name its table may have missed.
#include "dos/folders.h"

#include "dos/types.h"

namespace dos {

namespace {

// An ordinary DOS error has no critical-error code of its own, so the one code fills both fields;
// notReady() draws its two from separate sets.
HostFailure dosFailure(std::uint16_t code) {
    return HostFailure{HostFailure::Kind::DosError, code, code};
}

HostFailure notReady() {
    return HostFailure{HostFailure::Kind::Critical, critical::kNotReady, err::kNotReady};
}

}  // namespace

// Adds a slash only where the folder does not end in one: "/" with "a" gives "/a", and "/srv" with
// "a" gives "/srv/a". An empty folder also gives "/a".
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

// The callers here pass a stat that followed links, so a link to a file counts as a file. Whatever
// is neither a regular file nor a folder, such as a socket or a device, is Invisible.
Kind kindOf(const host::FileInfo& info) {
    if (info.isRegular()) {
        return Kind::File;
    }
    if (info.isDirectory()) {
        return Kind::Directory;
    }
    return Kind::Invisible;
}

// A folder never gets the read-only bit, whatever its mode. For example, a regular file ".profile"
// with mode 0444 comes out as archive, read-only and hidden.
std::uint8_t attributesOf(std::string_view hostName, const host::FileInfo& info) {
    std::uint8_t a = info.isDirectory() ? attr::kDirectory : attr::kArchive;
    if (!info.isDirectory() && !info.ownerMayWrite()) {
        a |= attr::kReadOnly;
    }
    if (hiddenName(hostName)) {
        a |= attr::kHidden;
    }
    return a;
}

bool hiddenName(std::string_view hostName) { return !hostName.empty() && hostName.front() == '.'; }

std::optional<HostFailure> Folders::table(const std::string& hostFolder, const host::FileInfo& info,
                                          std::shared_ptr<const FolderTable>& table,
                                          FolderCache::Use use) {
    int error = cache_.table(hostFolder, info, table, use);
    if (error == 0) {
        return std::nullopt;
    }
    return mapHostError(error, HostOp::Other, false);
}

Folders::LookedAgain Folders::lookAgain(const std::string& hostFolder, const host::FileInfo& info,
                                        std::string_view name,
                                        std::shared_ptr<const FolderTable>& table,
                                        std::optional<std::size_t>& entry) {
    LookedAgain looked;
    // An entry already found ends the matter, and so does a table that cannot have missed a
    // change; `table` and `entry` then stay as they were.
    if (entry || !cache_.mayMissChanges({info.device, info.inode})) {
        return looked;
    }
    looked.failure = this->table(hostFolder, info, table, FolderCache::Use::Fresh);
    if (!looked.failure) {
        looked.read = true;
        // `entry` is an index into one particular table, so it must be looked up in the new table
        // that `table` now holds.
        entry = table->findDosName(name);
    }
    return looked;
}

std::optional<HostFailure> Folders::lookUp(const std::string& hostFolder,
                                           const host::FileInfo& info, std::string_view name,
                                           std::shared_ptr<const FolderTable>& table,
                                           std::optional<std::size_t>& entry) {
    if (auto failure = this->table(hostFolder, info, table)) {
        return failure;
    }
    // A name that is not there is no failure: the result is then nullopt with `entry` empty, and
    // the caller has to check both.
    entry = table->findDosName(name);
    return lookAgain(hostFolder, info, name, table, entry).failure;
}

std::optional<HostFailure> Folders::resolve(std::string root, Purpose purpose, Located& out) {
    // For "A", "B", "F.TXT" a File walks 2 folders and a Directory all 3. Directory may have no
    // components and then names the root; the other purposes need at least one, or the unsigned
    // subtraction wraps round.
    const std::size_t folders = out.components.size() - (purpose == Purpose::Directory ? 0 : 1);
    if (auto failure = walk(std::move(root), folders, out)) {
        return failure;
    }
    switch (purpose) {
        case Purpose::Directory:
            // The walk has already shown this to be a folder, so no further stat is made.
            // `out.folder` and `out.entry` are not filled in for this purpose.
            out.hostPath = out.folderHost;
            out.info = out.folderInfo;
            out.kind = Kind::Directory;
            return std::nullopt;
        case Purpose::Search:
            // With no folders walked, the last component lies in the drive's own folder, and a
            // failure to read that one is reported as a drive that is not ready.
            return lastAsSearch(folders == 0, out);
        case Purpose::File:
        case Purpose::NewName:
            break;
    }
    return lastAsFile(purpose, folders == 0, out);
}

std::optional<HostFailure> Folders::walk(std::string root, std::size_t count, Located& out) {
    std::string host = std::move(root);
    host::FileInfo info;
    if (host::statPath(host, info) != 0 || !info.isDirectory()) {
        return notReady();
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<const FolderTable> table;
        std::optional<std::size_t> entry;
        if (auto failure = lookUp(host, info, out.components[i], table, entry)) {
            // In the first round the table being read is that of the drive's root; further down,
            // the failure goes out as it was mapped.
            return i == 0 ? notReady() : *failure;
        }
        if (!entry) {
            return dosFailure(err::kPathNotFound);
        }
        std::string next = joinHost(host, table->hostNames[*entry]);
        // The stat follows links, so a link to a folder can be walked through. It also overwrites
        // `info`, which from here on describes `next`; `host` has to follow before the next round,
        // since the look-up takes the two as a pair.
        if (host::statPath(next, info) != 0 || !info.isDirectory()) {
            return dosFailure(err::kPathNotFound);
        }
        host = std::move(next);
    }
    // Written only once the whole walk has succeeded, so a failed walk leaves these two fields
    // untouched.
    out.folderHost = std::move(host);
    out.folderInfo = info;
    return std::nullopt;
}

std::optional<HostFailure> Folders::lastAsFile(Purpose purpose, bool inRoot, Located& out) {
    const std::string& last = out.components.back();
    std::optional<HostFailure> failure;
    if (purpose == Purpose::NewName) {
        // A create's own name: a name another program made meanwhile meets the create.
        failure = table(out.folderHost, out.folderInfo, out.folder);
        if (!failure) {
            out.entry = out.folder->findDosName(last);
        }
    } else {
        failure = lookUp(out.folderHost, out.folderInfo, last, out.folder, out.entry);
    }
    if (failure) {
        return inRoot ? notReady() : *failure;
    }
    describeEntry(out);
    return std::nullopt;
}

// Unlike lastAsFile, this makes no stat of the entry: `out.hostPath`, `out.info` and `out.kind`
// are left as they were.
std::optional<HostFailure> Folders::lastAsSearch(bool inRoot, Located& out) {
    // A search by a pattern lists the folder; one by a plain name looks it up.
    const std::string& last = out.components.back();
    std::optional<HostFailure> failure;
    if (out.findsNothing || !isPlainName(last)) {
        failure = table(out.folderHost, out.folderInfo, out.folder, FolderCache::Use::Listing);
    } else {
        failure = lookUp(out.folderHost, out.folderInfo, last, out.folder, out.entry);
    }
    if (failure) {
        return inRoot ? notReady() : *failure;
    }
    return std::nullopt;
}

Folders::LookedAgain Folders::lookAgain(Located& out) {
    LookedAgain looked =
        lookAgain(out.folderHost, out.folderInfo, out.components.back(), out.folder, out.entry);
    // Without a new read the entry is the same as before, so its description still holds and no
    // stat is spent on it.
    if (looked.read) {
        describeEntry(out);
    }
    return looked;
}

// Sets all three fields in each case, so that a second call, after a new read, leaves nothing over
// from the first.
void Folders::describeEntry(Located& out) {
    if (!out.entry) {
        out.hostPath.clear();
        out.info = host::FileInfo{};
        out.kind = Kind::Missing;
        return;
    }
    out.hostPath = joinHost(out.folderHost, out.folder->hostNames[*out.entry]);
    if (host::statPath(out.hostPath, out.info) != 0) {
        out.kind = Kind::Invisible;  // a dangling link
    } else {
        out.kind = kindOf(out.info);
    }
}

}  // namespace dos

// Find first/next through the disk transfer area, and the toolkit's directory search.
// Entries come in byte order of their host names; kinds and attributes are read fresh
// for each entry, the names from the folder's cached table.
#include <algorithm>

#include "dos/date_time.h"
#include "dos/dos_impl.h"
#include "dos/path.h"

namespace dos {

namespace {

constexpr std::uint8_t kSearchMark = 0xA5;

void storeSearchId(FindRecord& record, char drive, std::uint32_t id) {
    record.bytes.fill(0);
    record.bytes[0] = static_cast<std::uint8_t>(drive - 'A' + 1);
    for (int i = 0; i < 4; ++i) {
        record.bytes[1 + i] = static_cast<std::uint8_t>(id >> (8 * i));
    }
    record.bytes[5] = kSearchMark;
}

std::optional<std::uint32_t> searchIdOf(const FindRecord& record) {
    if (record.bytes[5] != kSearchMark) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i) {
        id |= static_cast<std::uint32_t>(record.bytes[1 + i]) << (8 * i);
    }
    return id;
}

void fillRecord(FindRecord& record, std::uint8_t attributes, const host::FileInfo& info,
                DateTime stamp, std::string_view name) {
    record.bytes[21] = attributes;
    record.bytes[22] = static_cast<std::uint8_t>(stamp.time);
    record.bytes[23] = static_cast<std::uint8_t>(stamp.time >> 8);
    record.bytes[24] = static_cast<std::uint8_t>(stamp.date);
    record.bytes[25] = static_cast<std::uint8_t>(stamp.date >> 8);
    for (int i = 0; i < 4; ++i) {
        record.bytes[26 + i] = static_cast<std::uint8_t>(info.size >> (8 * i));
    }
    record.sizeHigh = static_cast<std::uint32_t>(info.size >> 32);
    std::fill(record.bytes.begin() + 30, record.bytes.end(), 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 12), record.bytes.begin() + 30);
}

// Whether an entry with these attributes is found by a search for `wanted`: ordinary files
// always, hidden, system and directory entries only when asked for.
bool fits(std::uint8_t attributes, std::uint8_t wanted) {
    constexpr std::uint8_t kAskedFor = attr::kHidden | attr::kSystem | attr::kDirectory;
    return (attributes & kAskedFor & ~wanted) == 0;
}

// Whether an entry whose folder record gives `type` may be of kind `wanted` (Missing: any
// visible kind); only those are stat-ed. The record is as current as the table's names: an
// entry cannot change its kind without the folder changing.
bool mayBe(host::EntryType type, Kind wanted) {
    switch (type) {
        case host::EntryType::File:
            return wanted != Kind::Directory;
        case host::EntryType::Folder:
            return wanted != Kind::File;
        case host::EntryType::Other:
            return false;
        case host::EntryType::Unknown:
        case host::EntryType::Link:
            break;
    }
    return true;
}

}  // namespace

bool Dos::Impl::advanceSearch(Search& search, FindRecord& record) {
    const FolderTable& folder = *search.folder;
    while (search.next < search.end) {
        std::size_t i = search.next++;
        const ShortName& name = folder.dosNames[i];
        if (name.empty() || !mayBe(folder.typeOf(i), Kind::Missing) ||
            !matches(search.pattern, name)) {
            continue;
        }
        host::FileInfo info;
        if (host::statAt(search.folderFd.get(), folder.hostNames[i].data(), info) != 0) {
            continue;
        }
        if (kindOf(info) == Kind::Invisible) {
            continue;
        }
        std::uint8_t attributes = attributesOf(folder.hostNames[i], info);
        if (!fits(attributes, search.attributes)) {
            continue;
        }
        fillRecord(record, attributes, info, search.times.of(info.modified), name);
        return true;
    }
    return false;
}

void Dos::setDiskTransferArea(FindRecord* record) { impl_->transferArea = record; }

Status Dos::findFirst(std::string_view spec, std::uint8_t attributes) {
    return impl_->request(Function::FindFirst, [&](const std::optional<Fault>&) {
        impl_->files.writeOutAll();
        FindRecord& record =
            impl_->transferArea ? *impl_->transferArea : impl_->defaultTransferArea;
        Located located;
        if (auto failure = impl_->locate(spec, Purpose::Search, located)) {
            return Outcome::from(*failure);
        }
        std::optional<Pattern> pattern;
        if (!located.findsNothing) {
            pattern = compilePattern(located.components.back());
        }
        // Only the volume label asked for: the drives have none.
        if (!pattern || attributes == attr::kVolume) {
            return Outcome::fail(err::kNoMoreFiles);
        }
        int error = 0;
        host::FileDescriptor folderFd = host::openFolder(located.folderHost, error);
        if (!folderFd.valid()) {
            return Outcome::from(mapHostError(error, HostOp::Other, false));
        }
        Search search;
        search.id = impl_->nextSearchId++;
        search.drive = located.drive;
        search.folder = located.folder;
        search.folderFd = std::move(folderFd);
        search.pattern = *pattern;
        search.attributes = attributes;
        // A plain name was looked up: the search holds that one entry, or none.
        search.end = located.folder->hostNames.size();
        if (located.entry) {
            search.next = *located.entry;
            search.end = *located.entry + 1;
        } else if (isPlainName(located.components.back())) {
            search.end = 0;
        }
        storeSearchId(record, search.drive, search.id);
        if (!impl_->advanceSearch(search, record)) {
            return Outcome::fail(err::kNoMoreFiles);
        }
        impl_->searches.push_back(std::move(search));
        if (impl_->searches.size() > Impl::kMaxSearches) {
            impl_->searches.pop_front();
        }
        return Outcome::ok();
    });
}

Status Dos::findNext() {
    FindRecord& record = impl_->transferArea ? *impl_->transferArea : impl_->defaultTransferArea;
    const auto id = searchIdOf(record);
    const Status status = impl_->request(Function::FindNext, [&](const std::optional<Fault>&) {
        impl_->files.writeOutAll();
        auto& searches = impl_->searches;
        auto it = std::find_if(searches.begin(), searches.end(),
                               [&](const Search& s) { return id && s.id == *id; });
        if (it == searches.end()) {
            return Outcome::fail(err::kNoMoreFiles);
        }
        if (!impl_->advanceSearch(*it, record)) {
            searches.erase(it);
            return Outcome::fail(err::kNoMoreFiles);
        }
        return Outcome::ok();
    });
    // A search that a failure ends is over: its folder is closed.
    if (status.carry && id) {
        std::erase_if(impl_->searches, [&](const Search& s) { return s.id == *id; });
    }
    return status;
}

// `info` is the entry's stat; where `needInfo` is false it is null for an entry whose folder
// record says it is a plain file or folder, and such an entry is not stat-ed (unless the
// folder cannot be looked into, where every stat fails and nothing is listed).
template <class Visit>
Outcome Dos::Impl::visitEntries(std::string_view directory, std::string_view pattern,
                                EntryKind kind, bool needInfo, Visit&& visit) {
    files.writeOutAll();
    Located located;
    if (auto failure = locate(directory, Purpose::Directory, located)) {
        return Outcome::from(*failure);
    }
    std::shared_ptr<const FolderTable> table;
    if (auto failure =
            folders.table(located.hostPath, located.info, table, FolderCache::Use::Listing)) {
        return Outcome::from(*failure);
    }
    std::optional<Pattern> compiled = compilePattern(pattern);
    if (!compiled) {
        return Outcome::ok();
    }
    int error = 0;
    host::FileDescriptor folderFd = host::openFolder(located.hostPath, error);
    if (!folderFd.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Other, false));
    }
    const Kind wanted = kind == EntryKind::Files ? Kind::File : Kind::Directory;
    const host::EntryType sure =
        kind == EntryKind::Files ? host::EntryType::File : host::EntryType::Folder;
    const bool statEach = needInfo || !host::mayLookIn(folderFd.get());
    for (std::size_t i = 0; i < table->hostNames.size(); ++i) {
        const ShortName& name = table->dosNames[i];
        const host::EntryType type = table->typeOf(i);
        if (name.empty() || !mayBe(type, wanted) || !matches(*compiled, name)) {
            continue;
        }
        if (!statEach && type == sure) {
            visit(i, *table, nullptr);
            continue;
        }
        host::FileInfo info;
        if (host::statAt(folderFd.get(), table->hostNames[i].data(), info) != 0 ||
            kindOf(info) != wanted) {
            continue;
        }
        visit(i, *table, &info);
    }
    return Outcome::ok();
}

Status Dos::searchDirectory(std::string_view directory, std::string_view pattern, EntryKind kind,
                            std::vector<DirEntry>& entries) const {
    return impl_->request(std::nullopt, [&](const std::optional<Fault>&) {
        entries.clear();
        ListingTimes times;
        return impl_->visitEntries(
            directory, pattern, kind, true,
            [&](std::size_t i, const FolderTable& table, const host::FileInfo* info) {
                DirEntry entry;
                entry.name = table.dosNames[i];
                entry.attributes = attributesOf(table.hostNames[i], *info);
                entry.size = info->size;
                entry.stamp = times.of(info->modified);
                entries.push_back(entry);
            });
    });
}

Status Dos::listNames(std::string_view directory, std::string_view pattern, EntryKind kind,
                      std::vector<ShortName>& names) const {
    return impl_->request(std::nullopt, [&](const std::optional<Fault>&) {
        names.clear();
        Outcome outcome = impl_->visitEntries(
            directory, pattern, kind, false,
            [&](std::size_t i, const FolderTable& table, const host::FileInfo*) {
                // A folder's files are most of its entries: one place for each, so that a
                // large listing is not copied as it grows.
                if (names.capacity() == 0 && kind == EntryKind::Files) {
                    names.reserve(table.hostNames.size());
                }
                // Hidden by its name; the layer marks nothing system.
                if (!hiddenName(table.hostNames[i])) {
                    names.push_back(table.dosNames[i]);
                }
            });
        // The places a pattern left unused go back.
        if (names.capacity() > 2 * names.size()) {
            names.shrink_to_fit();
        }
        return outcome;
    });
}

}  // namespace dos

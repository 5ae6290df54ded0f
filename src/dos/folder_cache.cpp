#include "dos/folder_cache.h"

#include <algorithm>

#include "dos/names.h"
#include "dos/path.h"

namespace dos {

namespace {

// Host file systems stamp folder changes with a coarse clock (a few milliseconds; two
// seconds on FAT media): a folder read within this margin of its last change may change
// again without its time moving, so its table is read again on the next use.
constexpr long long kTimestampMarginNs = 2'100'000'000LL;

// Sorts host names in byte order, each compared first by its first eight bytes packed into
// one integer (a name's unused bytes are 0, below any byte a name holds): most names of a
// large folder differ there, so that few comparisons reach the bytes themselves.
void sortInByteOrder(std::vector<std::string_view>& names) {
    struct Keyed {
        std::uint64_t head = 0;
        std::string_view name;
    };
    std::vector<Keyed> keys(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys[i].name = names[i];
        for (std::size_t at = 0; at < 8; ++at) {
            const std::uint8_t byte =
                at < names[i].size() ? static_cast<std::uint8_t>(names[i][at]) : 0;
            keys[i].head = keys[i].head << 8 | byte;
        }
    }
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        // The same first eight bytes: names of eight or more bytes (shorter ones are equal).
        return a.name.substr(std::min<std::size_t>(8, a.name.size())) <
               b.name.substr(std::min<std::size_t>(8, b.name.size()));
    });
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = keys[i].name;
    }
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

long long nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

std::optional<std::size_t> FolderTable::findDosName(std::string_view name) const {
    std::int64_t found = byDosName.find(name, dosNames);
    if (found < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found);
}

std::optional<std::size_t> FolderTable::findHostName(std::string_view name) const {
    auto sortedEnd = hostNames.begin() + static_cast<std::ptrdiff_t>(sortedCount);
    auto it = std::lower_bound(hostNames.begin(), sortedEnd, name);
    if (it != sortedEnd && *it == name && !gone[static_cast<std::size_t>(it - hostNames.begin())]) {
        return static_cast<std::size_t>(it - hostNames.begin());
    }
    for (std::size_t i = sortedCount; i < hostNames.size(); ++i) {
        if (hostNames[i] == name && !gone[i]) {
            return i;
        }
    }
    return std::nullopt;
}

namespace {

// Whether entry `i` has an own 8.3 name that is not its DOS name.
bool isDisplaced(const FolderTable& table, std::size_t i) {
    std::string_view host = table.hostNames[i];
    if (table.dosNames[i] == host) {
        return false;
    }
    std::optional<std::string> own = ownShortName(host);
    return own && !equalIgnoringCase(table.dosNames[i], *own);
}

std::vector<std::uint32_t> displacedEntries(const FolderTable& table) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < table.hostNames.size(); ++i) {
        if (isDisplaced(table, i)) {
            out.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return out;
}

}  // namespace

std::optional<std::size_t> FolderTable::findOwnName(std::string_view name) const {
    auto ownIs = [&](std::size_t i) {
        std::optional<std::string> own = ownShortName(hostNames[i]);
        return own && equalIgnoringCase(*own, name);
    };
    // The entry that holds the name as its DOS name is the one, when its own name is it;
    // else one whose own name another entry's DOS name took.
    auto named = findDosName(name);
    if (named && ownIs(*named)) {
        return named;
    }
    if (!displaced) {
        displaced = displacedEntries(*this);
    }
    for (std::uint32_t i : *displaced) {
        if (!gone[i] && ownIs(i)) {
            return i;
        }
    }
    return std::nullopt;
}

FolderCache::FolderCache() {
    int error = 0;
    watcher_ = host::openFolderWatcher(error);
}

int FolderCache::table(const std::string& hostFolder, const host::FileInfo& info,
                       std::shared_ptr<const FolderTable>& table, Use use) {
    FolderKey key{info.device, info.inode};
    auto found = slots_.find(key);
    // Only a watched folder has news waiting; every other folder is vouched for by its times,
    // so a lookup there costs no read of the watcher.
    if (found != slots_.end() && found->second.watch >= 0) {
        takeEvents();
    }
    if (found != slots_.end() && use != Use::Fresh &&
        sameTime(found->second.modified, info.modified) &&
        sameTime(found->second.changed, info.changed)) {
        const Freshness freshness = found->second.freshness;
        if (freshness == Freshness::Trusted || freshness == Freshness::Watched ||
            (freshness == Freshness::Followed && use == Use::Lookup)) {
            table = found->second.table;
            return 0;
        }
    }

    int error = 0;
    host::FileDescriptor folder = host::openFolder(hostFolder, error);
    if (!folder.valid()) {
        return error;
    }
    host::FileInfo before;
    if (int e = host::statFd(folder.get(), before); e != 0) {
        return e;
    }
    timespec readAt = host::now();
    auto fresh = std::make_shared<FolderTable>();
    std::vector<std::size_t> starts;
    if (int e = host::listFolder(folder.get(), fresh->arena, starts); e != 0) {
        return e;
    }
    fresh->hostNames.reserve(starts.size());
    for (std::size_t start : starts) {
        fresh->hostNames.emplace_back(&fresh->arena[start]);
    }
    sortInByteOrder(fresh->hostNames);
    // Lay the names out in their sorted order, so that naming them reads memory in sequence.
    std::vector<char> sorted;
    sorted.reserve(fresh->arena.size());
    for (std::string_view name : fresh->hostNames) {
        sorted.push_back(name.data()[-1]);
        sorted.insert(sorted.end(), name.begin(), name.end());
        sorted.push_back('\0');
    }
    std::size_t at = 0;
    for (std::string_view& name : fresh->hostNames) {
        name = std::string_view(sorted.data() + at + 1, name.size());
        at += name.size() + 2;
    }
    fresh->arena = std::move(sorted);

    // The names handed out before, by host name (views into the old table, alive here).
    std::unordered_map<std::string_view, std::string_view> previous;
    if (found != slots_.end() && found->second.table) {
        const FolderTable& old = *found->second.table;
        previous.reserve(old.hostNames.size());
        for (std::size_t i = 0; i < old.hostNames.size(); ++i) {
            previous.emplace(old.hostNames[i], old.dosNames[i]);
        }
    }
    // The aliases of host names gone from the folder stay reserved across every read.
    ReservedAliases reserved;
    if (found != slots_.end()) {
        reserved = std::move(found->second.reserved);
    }
    fresh->dosNames =
        assignDosNames(fresh->hostNames, previous, reserved, fresh->byDosName, fresh->tails);
    fresh->sortedCount = fresh->hostNames.size();
    fresh->gone.assign(fresh->hostNames.size(), false);

    Slot slot;
    slot.reserved = std::move(reserved);
    slot.table = fresh;
    slot.modified = before.modified;
    slot.changed = before.changed;
    long long lastChange = std::max(nanoseconds(before.modified), nanoseconds(before.changed));
    slot.freshness = lastChange + kTimestampMarginNs < nanoseconds(readAt) ? Freshness::Trusted
                                                                           : Freshness::Stale;
    if (found != slots_.end() && FolderKey{before.device, before.inode} == key) {
        // Read while watched: every change made since shows as an event.
        slot.watch = found->second.watch;
        if (slot.watch >= 0) {
            slot.freshness = Freshness::Watched;
        }
    }
    slots_[FolderKey{before.device, before.inode}] = std::move(slot);
    table = std::move(fresh);
    return 0;
}

void FolderCache::invalidate(const FolderKey& key) {
    auto found = slots_.find(key);
    if (found == slots_.end()) {
        return;
    }
    found->second.freshness = Freshness::Stale;
    found->second.modified = {};  // matches no folder: read again on the next use
}

FolderTable* FolderCache::changeable(const FolderKey& key) {
    auto found = slots_.find(key);
    if (found == slots_.end() || !found->second.table) {
        return nullptr;
    }
    // A table a running search still holds stays as it is; the folder is read again.
    if (found->second.table.use_count() > 1) {
        invalidate(key);
        return nullptr;
    }
    return found->second.table.get();
}

void FolderCache::followed(const FolderKey& key, const std::string& hostFolder) {
    Slot& slot = slots_[key];
    host::FileInfo after;
    if (host::statPath(hostFolder, after) != 0 || after.device != key.device ||
        after.inode != key.inode) {
        invalidate(key);
        return;
    }
    // The times the folder has now include this change, and perhaps another program's made
    // in the same instant. A watched folder tells of that one; in another the table is
    // trusted for the names found in it only.
    slot.modified = after.modified;
    slot.changed = after.changed;
    if (slot.freshness != Freshness::Watched) {
        slot.freshness = Freshness::Followed;
    }
    takeEvents();
}

void FolderCache::watch(const FolderKey& key, const std::string& hostFolder) {
    auto found = slots_.find(key);
    if (found == slots_.end() || found->second.watch >= 0) {
        return;
    }
    if (!watcher_.valid()) {
        return;
    }
    int watch = host::watchFolder(watcher_.get(), hostFolder);
    if (watch < 0) {
        return;
    }
    watches_[watch] = key;
    found->second.watch = watch;
    // Nothing changed unseen before the watch only when the folder's times vouch for its table.
    if (found->second.freshness == Freshness::Trusted) {
        found->second.freshness = Freshness::Watched;
    }
}

void FolderCache::takeEvents() {
    if (!watcher_.valid()) {
        return;
    }
    host::folderEvents(watcher_.get(), events_);
    for (const host::FolderEvent& event : events_) {
        if (event.kind == host::FolderEvent::Kind::Lost) {
            for (auto& [key, slot] : slots_) {
                if (slot.watch >= 0) {
                    invalidate(key);
                }
            }
            expected_.clear();
            continue;
        }
        auto watched = watches_.find(event.watch);
        if (watched == watches_.end()) {
            continue;
        }
        const FolderKey key = watched->second;
        auto own = std::find_if(expected_.begin(), expected_.end(), [&](const Expected& e) {
            return e.key == key && e.kind == event.kind && e.name == event.name;
        });
        if (own != expected_.end()) {
            expected_.erase(own);
            continue;
        }
        invalidate(key);
        if (event.kind == host::FolderEvent::Kind::FolderChanged) {
            // The folder itself went (or its watch did): it is no longer watched.
            if (auto slot = slots_.find(key); slot != slots_.end()) {
                slot->second.watch = -1;
            }
            watches_.erase(watched);
        }
    }
}

bool FolderCache::mayMissChanges(const FolderKey& key) const {
    auto found = slots_.find(key);
    return found != slots_.end() && found->second.freshness == Freshness::Followed;
}

FolderCache::Freshness FolderCache::freshness(const FolderKey& key) {
    takeEvents();
    auto found = slots_.find(key);
    return found == slots_.end() ? Freshness::Stale : found->second.freshness;
}

bool FolderCache::watching(const FolderKey& key) const {
    auto found = slots_.find(key);
    return found != slots_.end() && found->second.watch >= 0;
}

void FolderCache::noteAdded(const FolderKey& key, const std::string& hostFolder,
                            const std::string& hostName) {
    FolderTable* table = changeable(key);
    if (table == nullptr) {
        return;
    }
    expected_.push_back({key, host::FolderEvent::Kind::Added, hostName});
    if (table->findHostName(hostName)) {
        followed(key, hostFolder);
        return;
    }
    // The DOS name a new read gives it: the alias reserved to it since it went, its own 8.3
    // name when free, else the lowest free tail of its alias.
    ReservedAliases& reserved = slots_[key].reserved;
    auto free = [&](std::string_view name) {
        return !table->findDosName(name) && !reserved.holds(name);
    };
    std::string name;
    std::optional<std::string> back = reserved.claim(hostName);
    std::optional<std::string> own = ownShortName(hostName);
    if (back && !table->findDosName(*back)) {
        name = std::move(*back);
    } else if (own && free(*own)) {
        name = std::move(*own);
    } else {
        name = table->tails.next(aliasBasis(hostName), free);
    }
    const std::string& stored =
        table->addedNames.emplace_back(static_cast<char>(host::EntryType::Unknown) + hostName);
    auto entry = static_cast<std::uint32_t>(table->hostNames.size());
    table->hostNames.emplace_back(stored.data() + 1, stored.size() - 1);
    table->dosNames.emplace_back(name);
    table->gone.push_back(false);
    if (!table->dosNames.back().empty()) {
        table->byDosName.insert(entry, table->dosNames);
    }
    if (table->displaced && isDisplaced(*table, entry)) {
        table->displaced->push_back(entry);
    }
    followed(key, hostFolder);
}

void FolderCache::noteRemoved(const FolderKey& key, const std::string& hostFolder,
                              const std::string& hostName) {
    FolderTable* table = changeable(key);
    if (table == nullptr) {
        return;
    }
    if (auto entry = table->findHostName(hostName)) {
        const ShortName name = table->dosNames[*entry];
        if (!name.empty()) {
            table->byDosName.erase(static_cast<std::uint32_t>(*entry), table->dosNames);
            // An alias stays reserved to its host name, as a new read keeps it; an own name
            // is free again, and may be spelled like an alias that a cursor passed.
            ReservedAliases& reserved = slots_[key].reserved;
            reserved.add(hostName, name.str());
            if (!reserved.holds(name)) {
                table->tails.clear();
            }
        }
        table->dosNames[*entry].clear();
        table->gone[*entry] = true;
    }
    expected_.push_back({key, host::FolderEvent::Kind::Removed, hostName});
    followed(key, hostFolder);
}

}  // namespace dos

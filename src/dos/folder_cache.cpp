// The folders' tables kept across requests: when a table may be taken as its folder is now,
// how it follows the layer's own changes, and what the host's folder events tell.
#include "dos/folder_cache.h"

#include <algorithm>

namespace dos {

namespace {

// Host file systems stamp folder changes with a coarse clock (a few milliseconds; two
// seconds on FAT media): a folder read within this margin of its last change may change
// again without its time moving, so its table is read again on the next use.
constexpr long long kTimestampMarginNs = 2'100'000'000LL;

long long nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

FolderCache::FolderCache() {
    int error = 0;
    watcher_ = host::openFolderWatcher(error);
}

FolderCache::Trust FolderCache::trustAfter(Trust trust, bool watched, Change change) {
    switch (change) {
        case Change::Read:
            return Trust::Trusted;
        case Change::ReadNearChange:
            // Read while watched: every change made since shows as an event.
            return watched ? Trust::Trusted : Trust::Stale;
        case Change::WatchStarted:
            // Nothing changed unseen before the watch only when the folder's times vouch for
            // its table: a trusted table is now watched as well, any other stays as it is.
            return trust;
        case Change::Followed:
            // The times the folder has now include this change, and perhaps another program's
            // made in the same instant. A watched folder tells of that one; in another the
            // table is trusted for the names found in it only.
            return watched && trust == Trust::Trusted ? Trust::Trusted : Trust::Followed;
        case Change::Unfollowed:
            return Trust::Stale;
    }
    return Trust::Stale;
}

int FolderCache::table(const std::string& hostFolder, const host::FileInfo& info,
                       std::shared_ptr<const FolderTable>& table, Use use) {
    const FolderKey key{info.device, info.inode};
    auto found = slots_.find(key);
    // Only a watched folder has news waiting; every other folder is vouched for by its times,
    // so a lookup there costs no read of the watcher.
    if (found != slots_.end() && found->second.watch.valid()) {
        takeEvents();
    }
    if (found != slots_.end() && use != Use::Fresh &&
        host::sameTime(found->second.modified, info.modified) &&
        host::sameTime(found->second.changed, info.changed)) {
        const Trust trust = found->second.trust;
        if (trust == Trust::Trusted || (trust == Trust::Followed && use == Use::Lookup)) {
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
    std::vector<char> arena;
    std::vector<std::size_t> starts;
    if (int e = host::listFolder(folder.get(), arena, starts); e != 0) {
        return e;
    }
    // The aliases of host names gone from the folder stay reserved across every read.
    ReservedAliases reserved;
    const FolderTable* previous = nullptr;
    if (found != slots_.end()) {
        reserved = std::move(found->second.reserved);
        previous = found->second.table.get();
    }
    std::shared_ptr<FolderTable> fresh =
        FolderTable::fromListing(std::move(arena), starts, previous, reserved);

    // The folder's own slot: the one asked for, unless the path led to another folder by now.
    // A watch it has stays with it.
    Slot& slot = slots_[FolderKey{before.device, before.inode}];
    slot.reserved = std::move(reserved);
    slot.table = fresh;
    slot.modified = before.modified;
    slot.changed = before.changed;
    long long lastChange = std::max(nanoseconds(before.modified), nanoseconds(before.changed));
    befall(slot, lastChange + kTimestampMarginNs < nanoseconds(readAt) ? Change::Read
                                                                       : Change::ReadNearChange);
    table = std::move(fresh);
    return 0;
}

void FolderCache::unfollowed(const FolderKey& key) {
    if (auto found = slots_.find(key); found != slots_.end()) {
        befall(found->second, Change::Unfollowed);
    }
}

FolderTable* FolderCache::changeable(const FolderKey& key) {
    auto found = slots_.find(key);
    if (found == slots_.end() || !found->second.table) {
        return nullptr;
    }
    // A table a running search still holds stays as it is; the folder is read again.
    if (found->second.table.use_count() > 1) {
        befall(found->second, Change::Unfollowed);
        return nullptr;
    }
    return found->second.table.get();
}

void FolderCache::followed(const FolderKey& key, const std::string& hostFolder) {
    Slot& slot = slots_[key];
    host::FileInfo after;
    if (host::statPath(hostFolder, after) != 0 || after.device != key.device ||
        after.inode != key.inode) {
        befall(slot, Change::Unfollowed);
        return;
    }
    slot.modified = after.modified;
    slot.changed = after.changed;
    befall(slot, Change::Followed);
    takeEvents();
}

void FolderCache::watch(const FolderKey& key, const std::string& hostFolder) {
    auto found = slots_.find(key);
    if (found == slots_.end() || found->second.watch.valid() || !watcher_.valid()) {
        return;
    }
    host::FolderWatch watch(watcher_.get(), hostFolder);
    if (!watch.valid()) {
        return;
    }
    watches_[watch.id()] = key;
    found->second.watch = std::move(watch);
    befall(found->second, Change::WatchStarted);
}

void FolderCache::takeEvents() {
    if (!watcher_.valid()) {
        return;
    }
    host::folderEvents(watcher_.get(), events_);
    for (const host::FolderEvent& event : events_) {
        if (event.kind == host::FolderEvent::Kind::Lost) {
            for (auto& [key, slot] : slots_) {
                if (slot.watch.valid()) {
                    befall(slot, Change::Unfollowed);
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
        unfollowed(key);
        if (event.kind == host::FolderEvent::Kind::FolderChanged) {
            // The folder itself went (or its watch did): it is no longer watched.
            if (auto slot = slots_.find(key); slot != slots_.end()) {
                slot->second.watch = host::FolderWatch{};
            }
            watches_.erase(watched);
        }
    }
}

bool FolderCache::mayMissChanges(const FolderKey& key) const {
    auto found = slots_.find(key);
    return found != slots_.end() && found->second.trust == Trust::Followed;
}

FolderCache::Freshness FolderCache::freshness(const FolderKey& key) {
    takeEvents();
    auto found = slots_.find(key);
    if (found == slots_.end()) {
        return Freshness::Stale;
    }
    switch (found->second.trust) {
        case Trust::Stale:
            return Freshness::Stale;
        case Trust::Followed:
            return Freshness::Followed;
        case Trust::Trusted:
            break;
    }
    return found->second.watch.valid() ? Freshness::Watched : Freshness::Trusted;
}

bool FolderCache::watching(const FolderKey& key) const {
    auto found = slots_.find(key);
    return found != slots_.end() && found->second.watch.valid();
}

void FolderCache::noteAdded(const FolderKey& key, const std::string& hostFolder,
                            const std::string& hostName) {
    FolderTable* table = changeable(key);
    if (table == nullptr) {
        return;
    }
    expected_.push_back({key, host::FolderEvent::Kind::Added, hostName});
    if (!table->findHostName(hostName)) {
        table->add(hostName, slots_[key].reserved);
    }
    followed(key, hostFolder);
}

void FolderCache::noteRemoved(const FolderKey& key, const std::string& hostFolder,
                              const std::string& hostName) {
    FolderTable* table = changeable(key);
    if (table == nullptr) {
        return;
    }
    table->remove(hostName, slots_[key].reserved);
    expected_.push_back({key, host::FolderEvent::Kind::Removed, hostName});
    followed(key, hostFolder);
}

}  // namespace dos

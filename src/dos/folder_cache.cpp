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
    auto it = std::lower_bound(hostNames.begin(), hostNames.end(), name);
    if (it == hostNames.end() || *it != name) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - hostNames.begin());
}

int FolderCache::table(const std::string& hostFolder, const host::FileInfo& info,
                       std::shared_ptr<const FolderTable>& table) {
    FolderKey key{info.device, info.inode};
    auto found = slots_.find(key);
    if (found != slots_.end() && found->second.trusted &&
        sameTime(found->second.modified, info.modified) &&
        sameTime(found->second.changed, info.changed)) {
        table = found->second.table;
        return 0;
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
    std::sort(fresh->hostNames.begin(), fresh->hostNames.end());
    // Lay the names out in their sorted order, so that naming them reads memory in sequence.
    std::vector<char> sorted;
    sorted.reserve(fresh->arena.size());
    for (std::string_view name : fresh->hostNames) {
        sorted.insert(sorted.end(), name.begin(), name.end());
        sorted.push_back('\0');
    }
    std::size_t at = 0;
    for (std::string_view& name : fresh->hostNames) {
        name = std::string_view(sorted.data() + at, name.size());
        at += name.size() + 1;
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
    fresh->dosNames = assignDosNames(fresh->hostNames, previous, reserved, fresh->byDosName);

    Slot slot;
    slot.reserved = std::move(reserved);
    slot.table = fresh;
    slot.modified = before.modified;
    slot.changed = before.changed;
    long long lastChange = std::max(nanoseconds(before.modified), nanoseconds(before.changed));
    slot.trusted = lastChange + kTimestampMarginNs < nanoseconds(readAt);
    slots_[FolderKey{before.device, before.inode}] = std::move(slot);
    table = std::move(fresh);
    return 0;
}

void FolderCache::invalidate(const FolderKey& key) {
    auto found = slots_.find(key);
    if (found != slots_.end()) {
        found->second.trusted = false;
    }
}

}  // namespace dos

// A folder's table: read from its listing, looked up, and changed in place by the layer's own
// creates and deletes.
#include "dos/folder_table.h"

#include <algorithm>
#include <unordered_map>

#include "dos/path.h"

namespace dos {

namespace {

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

}  // namespace

std::shared_ptr<FolderTable> FolderTable::fromListing(std::vector<char> arena,
                                                      const std::vector<std::size_t>& starts,
                                                      const FolderTable* previous,
                                                      ReservedAliases& reserved) {
    auto fresh = std::make_shared<FolderTable>();
    fresh->arena = std::move(arena);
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
    std::unordered_map<std::string_view, std::string_view> handedOut;
    if (previous != nullptr) {
        handedOut.reserve(previous->hostNames.size());
        for (std::size_t i = 0; i < previous->hostNames.size(); ++i) {
            handedOut.emplace(previous->hostNames[i], previous->dosNames[i]);
        }
    }
    FolderNaming(fresh->dosNames, fresh->byDosName, fresh->tails, reserved)
        .nameRead(fresh->hostNames, handedOut);
    fresh->sortedCount = fresh->hostNames.size();
    fresh->gone.assign(fresh->hostNames.size(), false);
    return fresh;
}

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

void FolderTable::add(const std::string& hostName, ReservedAliases& reserved) {
    const std::string& stored =
        addedNames.emplace_back(static_cast<char>(host::EntryType::Unknown) + hostName);
    const auto entry = static_cast<std::uint32_t>(hostNames.size());
    hostNames.emplace_back(stored.data() + 1, stored.size() - 1);
    dosNames.emplace_back();
    gone.push_back(false);
    FolderNaming(dosNames, byDosName, tails, reserved).nameAdded(entry, hostNames[entry]);
    if (displaced && isDisplaced(*this, entry)) {
        displaced->push_back(entry);
    }
}

void FolderTable::remove(const std::string& hostName, ReservedAliases& reserved) {
    if (auto entry = findHostName(hostName)) {
        FolderNaming(dosNames, byDosName, tails, reserved)
            .nameGone(static_cast<std::uint32_t>(*entry), hostName);
        gone[*entry] = true;
    }
}

}  // namespace dos

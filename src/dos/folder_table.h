// One host folder's entries with their DOS names: read from the folder's listing in byte order
// of the host names and named by the folder's naming rule, looked up by DOS name, own name or
// host name, and changed in place by the layer's own creates and deletes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host_io.h"
#include "dos/name_index.h"
#include "dos/names.h"

namespace dos {

/// One folder's entries and their DOS names.
struct FolderTable {
    /// The host names, NUL-terminated, each after its host::EntryType byte.
    std::vector<char> arena;
    std::vector<std::string_view> hostNames;  ///< into `arena`, byte order; data() is a C string
    std::vector<ShortName> dosNames;          ///< parallel to hostNames; empty: no name left
    NameIndex byDosName;
    AliasTails tails;  ///< where the next alias of each shape is looked for
    /// The entries up to here are the folder as read, in byte order of their host names;
    /// those after it were made by the layer since, in the order made.
    std::size_t sortedCount = 0;
    /// The host names of the entries made since, each after its (unknown) type byte.
    std::deque<std::string> addedNames;
    std::vector<bool> gone;  ///< removed by the layer since; parallel to hostNames
    /// Entries whose host name is an 8.3 name that another entry's DOS name took; found on
    /// the first look for an own name, so that a folder only listed never pays for it.
    mutable std::optional<std::vector<std::uint32_t>> displaced;

    /// The table of a folder as host::listFolder listed it (`arena` and `starts`), its host
    /// names in byte order and named by the folder's naming rule: the names that `previous`
    /// (the folder's table before, or null) handed out stay with their host names, and the
    /// aliases of host names gone stay reserved in `reserved`.
    static std::shared_ptr<FolderTable> fromListing(std::vector<char> arena,
                                                    const std::vector<std::size_t>& starts,
                                                    const FolderTable* previous,
                                                    ReservedAliases& reserved);

    /// What the folder's record told of entry `i`'s kind when it was read: an entry that is
    /// plainly neither a file nor a folder, or plainly not the kind wanted, needs no stat.
    host::EntryType typeOf(std::size_t i) const {
        return static_cast<host::EntryType>(hostNames[i].data()[-1]);
    }

    /// The entry whose DOS name is `name` ignoring case (a hash lookup).
    std::optional<std::size_t> findDosName(std::string_view name) const;
    /// The entry with exactly this host name (a binary search).
    std::optional<std::size_t> findHostName(std::string_view name) const;
    /// The entry whose own host name is `name` ignoring case; of several, the one whose DOS
    /// name is `name`.
    std::optional<std::size_t> findOwnName(std::string_view name) const;

    /// Takes in `hostName`, which the layer made in the folder (it was not there), with the
    /// DOS name a new read would give it (`reserved`: the folder's reserved aliases).
    void add(const std::string& hostName, ReservedAliases& reserved);
    /// Takes out `hostName`, which the layer removed from the folder, if the table has it.
    void remove(const std::string& hostName, ReservedAliases& reserved);

    FolderTable() = default;
    FolderTable(const FolderTable&) = delete;  // the views point into this table's arena
    FolderTable& operator=(const FolderTable&) = delete;
};

}  // namespace dos

// The per-folder name tables: each host folder's entries in byte order with their DOS names,
// built once and kept by the folder's identity and change time. The layer's own creates and
// deletes change a table in place only while no one else holds it; a table that a running
// search holds is never changed (the folder is read again instead), so the search keeps the
// one it started on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/host_io.h"
#include "dos/name_index.h"
#include "dos/names.h"

namespace dos {

/// A host folder's identity.
struct FolderKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderKey&) const = default;
};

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

    FolderTable() = default;
    FolderTable(const FolderTable&) = delete;  // the views point into this table's arena
    FolderTable& operator=(const FolderTable&) = delete;
};

/// The name tables of the folders seen in this run.
class FolderCache {
  public:
    /// How far a folder's table may be taken as the folder is now, while the folder's times
    /// are the ones it was read or followed at.
    enum class Freshness {
        /// Read again on the next use: changed behind the layer's back, or read so shortly
        /// after a change that a later one might carry the same time.
        Stale,
        /// Read well after its last change: its times vouch for it.
        Trusted,
        /// Read while the host watched it: every change since shows as an event.
        Watched,
        /// Changed by the layer itself since it was read, in a folder not watched: right
        /// about the layer's own changes, but it may miss a change another program made in
        /// the same instant; good for looking a name up, not for a listing.
        Followed,
    };
    /// Opens the host's queue of folder events, where there is one.
    FolderCache();
    /// The table of the folder at `hostFolder`, whose stat is `info`; it is read again when the
    /// folder changed since (or changed so shortly before it was read that a later change
    /// might carry the same time). Names handed out before stay with their host names, and
    /// the aliases of host names gone since stay reserved to them.
    /// Returns 0 or the errno of reading the folder.
    ///
    /// `use`: a table the layer changed itself since it was read is good for looking a name
    /// up (a name not found there is looked up again in the folder read anew), but a listing
    /// and `Fresh` read the folder again.
    enum class Use { Lookup, Listing, Fresh };
    int table(const std::string& hostFolder, const host::FileInfo& info,
              std::shared_ptr<const FolderTable>& table, Use use = Use::Lookup);
    /// Marks the folder changed by the layer itself, so that it is read again.
    void invalidate(const FolderKey& key);
    /// Before the layer changes the folder itself: from here on every entry made or removed
    /// there, by any program, is seen (where the host can watch folders), so that the table
    /// can follow the layer's own change and still notice another program's.
    void watch(const FolderKey& key, const std::string& hostFolder);
    /// The layer made `hostName` in the folder at `hostFolder` (it was not there): the
    /// table takes it with the DOS name a new read would give it.
    void noteAdded(const FolderKey& key, const std::string& hostFolder,
                   const std::string& hostName);
    /// The layer removed `hostName` from the folder.
    void noteRemoved(const FolderKey& key, const std::string& hostFolder,
                     const std::string& hostName);
    /// Whether the folder's table may miss another program's change made in the same instant
    /// as the layer's own (Followed): a name not found there is looked up in the folder read
    /// anew.
    bool mayMissChanges(const FolderKey& key) const;
    /// The folder's freshness, after the events waiting are taken in; Stale for a folder not
    /// seen.
    Freshness freshness(const FolderKey& key);
    /// Whether the host watches the folder for the layer.
    bool watching(const FolderKey& key) const;

  private:
    struct KeyHash {
        std::size_t operator()(const FolderKey& key) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31 +
                                              static_cast<std::uint64_t>(key.device));
        }
    };
    struct Slot {
        /// Handed out as const; changed in place only while the cache alone holds it.
        std::shared_ptr<FolderTable> table;
        timespec modified{};
        timespec changed{};
        Freshness freshness = Freshness::Stale;
        int watch = -1;  ///< the host's watch of the folder, or -1
        ReservedAliases reserved;
    };
    /// An entry the layer made or removed itself, whose event is not yet seen.
    struct Expected {
        FolderKey key;
        host::FolderEvent::Kind kind;
        std::string name;
    };
    /// The table of `key` to change in place, or null (then the folder is read again).
    FolderTable* changeable(const FolderKey& key);
    /// Keeps the folder's times after the layer's own change.
    void followed(const FolderKey& key, const std::string& hostFolder);
    /// Takes in the watched folders' events: the layer's own expected ones are taken off, any
    /// other has its folder read again.
    void takeEvents();

    std::unordered_map<FolderKey, Slot, KeyHash> slots_;
    host::FileDescriptor watcher_;
    std::unordered_map<int, FolderKey> watches_;
    std::vector<Expected> expected_;
    std::vector<host::FolderEvent> events_;
};

}  // namespace dos

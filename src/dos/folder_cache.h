// The per-folder name tables: each host folder's table (folder_table.h), built once and kept
// by the folder's identity and change time. The layer's own creates and deletes change a
// table in place only while no one else holds it; a table that a running search holds is
// never changed (the folder is read again instead), so the search keeps the one it started on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/folder_table.h"
#include "dos/host_io.h"
#include "dos/names.h"

namespace dos {

/// A host folder's identity.
struct FolderKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderKey&) const = default;
};

/// The name tables of the folders seen in this run.
class FolderCache {
  public:
    /// How far a folder's table may be taken as the folder is now, while the folder's times
    /// are the ones it was read or followed at. A folder's trust is changed by one transition
    /// (trustAfter); whether the host watches the folder is its watch alone.
    enum class Trust {
        /// Read again on the next use: changed behind the layer's back, or read so shortly
        /// after a change that a later one might carry the same time.
        Stale,
        /// Changed by the layer itself since it was read, and not vouched for by a watch:
        /// right about the layer's own changes, but it may miss a change another program made
        /// in the same instant; good for looking a name up, not for a listing.
        Followed,
        /// Read well after its last change (its times vouch for it), or read or followed while
        /// the host watched it (every change since shows as an event).
        Trusted,
    };
    /// What freshness() tells of a folder: its trust, and Watched for a trusted table of a
    /// watched folder.
    enum class Freshness { Stale, Trusted, Watched, Followed };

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
        Trust trust = Trust::Stale;
        host::FolderWatch watch;  ///< the host's watch of the folder (not valid: none)
        ReservedAliases reserved;
    };
    /// What befalls a folder's table, for its trust.
    enum class Change {
        Read,            ///< read well after the folder's last change
        ReadNearChange,  ///< read within the clock's margin of the folder's last change
        WatchStarted,    ///< the host watches the folder from now on
        Followed,        ///< changed by the layer itself, the table changed with it
        Unfollowed,      ///< changed in a way the table did not take in, or may have been
    };
    /// The one transition of a folder's trust.
    static Trust trustAfter(Trust trust, bool watched, Change change);
    static void befall(Slot& slot, Change change) {
        slot.trust = trustAfter(slot.trust, slot.watch.valid(), change);
    }
    /// An entry the layer made or removed itself, whose event is not yet seen.
    struct Expected {
        FolderKey key;
        host::FolderEvent::Kind kind;
        std::string name;
    };
    /// The folder changed in a way its table did not take in: it is read again on its next use.
    void unfollowed(const FolderKey& key);
    /// The table of `key` to change in place, or null (then the folder is read again).
    FolderTable* changeable(const FolderKey& key);
    /// Keeps the folder's times after the layer's own change.
    void followed(const FolderKey& key, const std::string& hostFolder);
    /// Takes in the watched folders' events: the layer's own expected ones are taken off, any
    /// other has its folder read again.
    void takeEvents();

    // The queue goes after the watches in it (members go in the reverse of this order).
    host::FileDescriptor watcher_;
    std::unordered_map<FolderKey, Slot, KeyHash> slots_;
    std::unordered_map<int, FolderKey> watches_;  ///< by FolderWatch::id()
    std::vector<Expected> expected_;
    std::vector<host::FolderEvent> events_;
};

}  // namespace dos

// The per-folder name tables: each host folder's entries in byte order with their DOS names,
// built once and kept by the folder's identity and change time. Tables are immutable once
// built, so a running search keeps the one it started on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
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
    std::vector<char> arena;                  ///< the host names, NUL-terminated
    std::vector<std::string_view> hostNames;  ///< into `arena`, byte order; data() is a C string
    std::vector<std::string> dosNames;        ///< parallel to hostNames; empty: no name left
    NameIndex byDosName;

    /// The entry whose DOS name is `name` ignoring case (a hash lookup).
    std::optional<std::size_t> findDosName(std::string_view name) const;
    /// The entry with exactly this host name (a binary search).
    std::optional<std::size_t> findHostName(std::string_view name) const;

    FolderTable() = default;
    FolderTable(const FolderTable&) = delete;  // the views point into this table's arena
    FolderTable& operator=(const FolderTable&) = delete;
};

/// The name tables of the folders seen in this run.
class FolderCache {
  public:
    /// The table of the folder at `hostFolder`, whose stat is `info`; it is read again when the
    /// folder changed since (or changed so shortly before it was read that a later change
    /// might carry the same time). Names handed out before stay with their host names, and
    /// the aliases of host names gone since stay reserved to them.
    /// Returns 0 or the errno of reading the folder.
    int table(const std::string& hostFolder, const host::FileInfo& info,
              std::shared_ptr<const FolderTable>& table);
    /// Marks the folder changed by the layer itself, so that it is read again.
    void invalidate(const FolderKey& key);

  private:
    struct KeyHash {
        std::size_t operator()(const FolderKey& key) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31 +
                                              static_cast<std::uint64_t>(key.device));
        }
    };
    struct Slot {
        std::shared_ptr<const FolderTable> table;
        timespec modified{};
        timespec changed{};
        bool trusted = false;
        ReservedAliases reserved;
    };
    std::unordered_map<FolderKey, Slot, KeyHash> slots_;
};

}  // namespace dos

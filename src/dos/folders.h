// The folders as DOS sees them: each host folder's table of DOS names (cached, followed through
// the layer's own changes and watched where the host can) and the resolution of a path's
// components on the host, folder by folder, ignoring case. Here alone a name missing from a
// table the layer changed itself sends the look-up to the folder read anew.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/errno_map.h"
#include "dos/folder_cache.h"
#include "dos/host_io.h"

namespace dos {

/// What a located entry is for DOS.
enum class Kind { Missing, File, Directory, Invisible };

/// What a DOS path names.
enum class Purpose {
    File,  ///< the last component is a file name (no wildcards)
    /// The same, as the name a create or a copy gives a file: a name missing from a table the
    /// layer changed itself is not looked up again, since the create finds out from the host
    /// (Folders::lookAgain then).
    NewName,
    Directory,  ///< every component is a folder; the root is allowed
    Search,     ///< the last component is a pattern
};

/// A DOS path located on the host.
struct Located {
    char drive = 'C';
    std::vector<std::string> components;  ///< absolute, upper case
    std::string folderHost;               ///< the folder holding the last component
    host::FileInfo folderInfo;
    std::shared_ptr<const FolderTable> folder;
    std::optional<std::size_t> entry;  ///< the last component's entry in `folder`
    std::string hostPath;              ///< of the entry, or of the folder for Directory
    host::FileInfo info;               ///< when File or Directory
    Kind kind = Kind::Missing;
    /// Search: a pattern no DOS name can match (the last component is empty then).
    bool findsNothing = false;

    FolderKey folderKey() const { return {folderInfo.device, folderInfo.inode}; }
};

/// What an entry of this stat is for DOS.
Kind kindOf(const host::FileInfo& info);
/// The DOS attributes of the entry `hostName` of this stat.
std::uint8_t attributesOf(std::string_view hostName, const host::FileInfo& info);
/// Whether a host name makes its entry hidden (it starts with a period).
bool hiddenName(std::string_view hostName);
/// The host path of `name` in the host folder `folder`.
std::string joinHost(const std::string& folder, std::string_view name);

/// Whether a search's last component names one file (no wildcard, no trailing period), so
/// that the search looks the name up instead of listing the folder.
inline bool isPlainName(std::string_view last) {
    return !last.empty() && last.back() != '.' &&
           last.find_first_of("?*") == std::string_view::npos;
}

/// The host folders of the drives: their tables and the resolution of paths through them.
class Folders {
  public:
    /// What looking a name up again in its folder read anew came to.
    struct LookedAgain {
        bool read = false;                   ///< the folder was read anew, the name looked up
        std::optional<HostFailure> failure;  ///< reading it failed
    };

    /// Resolves on the host, for `purpose`, the path whose absolute DOS components `out`
    /// holds (and, for a search, `out.findsNothing`), on the drive whose host folder is
    /// `root`: each folder on the way is looked up in its parent's table, then the last
    /// component as `purpose` has it. A failure as DOS reports it; the drive's own folder,
    /// when it cannot be read, is a drive that is not ready.
    std::optional<HostFailure> resolve(std::string root, Purpose purpose, Located& out);
    /// A create met the new name that `out` located as missing (NewName) on the host after
    /// all: another program made it in the same instant as a change of the layer's own. When
    /// the table that missed it is one the layer changed itself, the folder is read anew and
    /// `out` takes what the name is there.
    LookedAgain lookAgain(Located& out);
    /// The table of the host folder `hostFolder`, whose stat is `info`, for `use`; a failure
    /// as DOS reports it.
    std::optional<HostFailure> table(const std::string& hostFolder, const host::FileInfo& info,
                                     std::shared_ptr<const FolderTable>& table,
                                     FolderCache::Use use = FolderCache::Use::Lookup);
    /// Before the layer changes the folder itself (FolderCache::watch).
    void watch(const FolderKey& key, const std::string& hostFolder) {
        cache_.watch(key, hostFolder);
    }
    /// The layer made `hostName` in the folder (it was not there). The folder's table changes
    /// in place only while no one else holds it: a Located's hold is let go first.
    void added(const FolderKey& key, const std::string& hostFolder, const std::string& hostName) {
        cache_.noteAdded(key, hostFolder, hostName);
    }
    /// The layer removed `hostName` from the folder (the same holds).
    void removed(const FolderKey& key, const std::string& hostFolder, const std::string& hostName) {
        cache_.noteRemoved(key, hostFolder, hostName);
    }

  private:
    /// Follows the first `count` components from the drive's folder `root`, each a folder:
    /// `out.folderHost` and `out.folderInfo` receive the last one reached.
    std::optional<HostFailure> walk(std::string root, std::size_t count, Located& out);
    /// The last component as a file's name, for File or NewName.
    std::optional<HostFailure> lastAsFile(Purpose purpose, bool inRoot, Located& out);
    /// The last component as a search's pattern or plain name.
    std::optional<HostFailure> lastAsSearch(bool inRoot, Located& out);
    /// `name` looked up in the table of the folder `hostFolder` (`info`): `table` receives the
    /// table, `entry` the name's entry there, if any, looked up again where lookAgain has it.
    std::optional<HostFailure> lookUp(const std::string& hostFolder, const host::FileInfo& info,
                                      std::string_view name,
                                      std::shared_ptr<const FolderTable>& table,
                                      std::optional<std::size_t>& entry);
    /// The one place of the rule: a name missing from a table the layer changed itself, which
    /// may miss another program's change made in the same instant as its own, is looked up
    /// again in the folder read anew. Nothing is read when `entry` holds the name's entry or
    /// the table is one the folder's times or its watch vouch for.
    LookedAgain lookAgain(const std::string& hostFolder, const host::FileInfo& info,
                          std::string_view name, std::shared_ptr<const FolderTable>& table,
                          std::optional<std::size_t>& entry);
    /// What the last component's entry, when there is one, is on the host: `out.hostPath`,
    /// `out.info` and `out.kind`.
    static void describeEntry(Located& out);

    FolderCache cache_;
};

}  // namespace dos

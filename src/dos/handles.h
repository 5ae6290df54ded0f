// The open files of the process, by DOS handle. Handles start at 5 (0 to 4 are DOS's
// standard devices), so a handle is never 0.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "dos/file_stream.h"
#include "dos/host_io.h"
#include "dos/types.h"

namespace dos {

/// Where a copy in the making goes (Dos::createCopy), and what giving it its name does.
struct CopyPlacement {
    host::FileDescriptor folder;  ///< the destination folder, opened
    std::string folderHost;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string targetName;  ///< the host name the copy takes
    /// The name held a file when the copy began: the copy replaces it. Otherwise the name
    /// is taken only while it is still free.
    bool replaces = false;
    /// The host name of a named temporary file where the file system has no unnamed ones;
    /// empty for an unnamed file.
    std::string temporaryName;
    bool placed = false;
};

/// One open file.
struct OpenFile {
    host::FileDescriptor fd;
    std::uint8_t access = 0;  ///< 0 read, 1 write, 2 both
    dev_t device = 0;
    ino_t inode = 0;
    std::string dosName;               ///< the name it was opened by (upper case, no folder)
    std::string hostName;              ///< its host name in its folder
    std::optional<timespec> stampSet;  ///< the time set by 5701h, kept at close
    bool writtenSinceStamp = false;
    std::uint64_t size = 0;          ///< when opened, for the transfer observer
    std::uint64_t bytesWritten = 0;  ///< stored through it, for the transfer observer
    bool holes = false;              ///< the file had holes when opened
    bool shared = false;             ///< another handle has the same host file open
    FileStream stream;
    std::optional<CopyPlacement> copy;  ///< for a copy in the making
};

class HandleTable {
  public:
    /// The lowest free handle for `file`, or nothing when the table is full.
    std::optional<Handle> add(OpenFile file);
    OpenFile* find(Handle handle);
    /// Whether every handle is in use.
    bool full() const;
    /// Takes the file out of the table (nothing for a handle not open).
    std::optional<OpenFile> remove(Handle handle);
    /// Whether a handle has this host file open.
    bool holds(dev_t device, ino_t inode) const;
    /// The most recently opened file that is open for reading under the DOS name `dosName`.
    const OpenFile* openForReading(const std::string& dosName) const;
    /// The most recently opened file that is open for reading, or null.
    const OpenFile* lastOpenedForReading() const;
    /// Calls `visit` with every open file.
    template <class Visit>
    void forEach(Visit&& visit) {
        for (auto& f : files_) {
            if (f) {
                visit(*f);
            }
        }
    }
    /// Calls `visit` with every other open file of `file`'s host file.
    template <class Visit>
    void forEachSharing(const OpenFile& file, Visit&& visit) {
        forEach([&](OpenFile& other) {
            if (&other != &file && other.device == file.device && other.inode == file.inode) {
                visit(other);
            }
        });
    }

    static constexpr Handle kFirst = 5;
    static constexpr Handle kLast = 254;

  private:
    std::vector<std::optional<OpenFile>> files_;  ///< index = handle - kFirst
    std::vector<Handle> openOrder_;
};

}  // namespace dos

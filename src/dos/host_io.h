// Every host system call of the DOS layer, in one place. Results are plain values and
// errno codes; nothing here knows DOS's rules.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace dos::host {

/// An owned host file descriptor (closed when dropped).
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    /// Closes now; the errno of close, or 0.
    int close();

  private:
    int fd_ = -1;
};

/// What the layer needs of a host inode.
struct FileInfo {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::uint64_t allocated = 0;  ///< bytes of storage the file holds
    uid_t owner = 0;
    gid_t group = 0;
    timespec modified{};
    timespec changed{};

    bool isDirectory() const;
    bool isRegular() const;
    /// A folder anyone may write in whose entries only their owners may remove (/tmp).
    bool isSharedFolder() const;
    bool ownerMayWrite() const;
    /// A regular file holding less storage than its size: it has holes.
    bool hasHoles() const;
};

/// stat (following links); 0 or errno.
int statPath(const std::string& path, FileInfo& info);
/// fstatat relative to an open folder, following links; 0 or errno.
int statAt(int folderFd, const char* name, FileInfo& info);
/// fstatat of the entry itself, a link not followed; 0 or errno.
int entryInfoAt(int folderFd, const char* name, FileInfo& info);
/// fstat; 0 or errno.
int statFd(int fd, FileInfo& info);

/// Whether this process may look up names in the open folder (search permission).
bool mayLookIn(int folderFd);

/// open(2); the descriptor or the errno in `error`.
FileDescriptor openPath(const std::string& path, int flags, mode_t mode, int& error);
/// The folder opened for reading its entries and stat-ing relative to it.
FileDescriptor openFolder(const std::string& path, int& error);
/// What the folder's own record tells of an entry's kind, before any stat: `Unknown` where
/// the file system does not say; `Link` for a symbolic link, which may lead to a file, a
/// folder or nothing.
enum class EntryType : std::uint8_t { Unknown, File, Folder, Link, Other };
/// The names in an open folder, without `.` and `..`, each NUL-terminated in `arena` and
/// starting at one of `starts`; the byte before each name is its EntryType. 0 or errno.
int listFolder(int folderFd, std::vector<char>& arena, std::vector<std::size_t>& starts);

/// pread(2) until `count` bytes or the end, repeated on EINTR: bytes read, or -errno when
/// nothing could be read.
long readAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);
/// pwrite(2) at `offset` until all is stored or an error stops it: the bytes stored;
/// `error` the errno that stopped it (0 when all was stored).
std::size_t writeAllAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset,
                       int& error);
/// Where a file's data lies from an offset on, as the file system tells it (SEEK_DATA).
struct DataAhead {
    enum class Kind : std::uint8_t {
        At,       ///< data begins at `offset`
        None,     ///< no data lies ahead before the end
        Unknown,  ///< the file system cannot say
    };
    Kind kind = Kind::Unknown;
    std::uint64_t offset = 0;
};
/// The first offset at or after `offset` that holds data.
DataAhead nextData(int fd, std::uint64_t offset);
/// The first offset at or after `offset` in a hole or at the end (SEEK_HOLE), when the file
/// system says it.
std::optional<std::uint64_t> nextHole(int fd, std::uint64_t offset);
/// The largest size the process may give a file (RLIMIT_FSIZE), or the largest there is.
std::uint64_t fileSizeLimit();
/// ftruncate(2) to `size`; 0 or errno.
int resizeFd(int fd, std::uint64_t size);
/// 0 or errno.
int truncateFd(int fd);
int changeModeFd(int fd, mode_t mode);
int setModifiedTime(int fd, const timespec& when);
int unlinkPath(const std::string& path);
/// What a watched folder reports: an entry made there or removed (created, deleted or renamed
/// in or out), or another change of the folder itself; or that changes were lost.
struct FolderEvent {
    enum class Kind { Added, Removed, FolderChanged, Lost };
    Kind kind = Kind::FolderChanged;
    int watch = -1;
    std::string name;
};
/// A queue of folder events (inotify), read without waiting; the errno in `error`.
FileDescriptor openFolderWatcher(int& error);
/// The host's watch of one folder in a queue of folder events, for entries made or removed
/// there; the watch is removed when this goes. The queue must outlive it.
class FolderWatch {
  public:
    FolderWatch() = default;
    /// Watches the folder at `path` in the queue `watcher`; not valid() where the host
    /// refuses.
    FolderWatch(int watcher, const std::string& path);
    ~FolderWatch();
    FolderWatch(FolderWatch&& other) noexcept : watcher_(other.watcher_), watch_(other.watch_) {
        other.watch_ = -1;
    }
    FolderWatch& operator=(FolderWatch&& other) noexcept;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool valid() const { return watch_ >= 0; }
    /// The number the queue's events of this folder carry (FolderEvent::watch).
    int id() const { return watch_; }

  private:
    void remove();

    int watcher_ = -1;
    int watch_ = -1;
};
/// The events queued since the last call (none when nothing is queued).
void folderEvents(int watcher, std::vector<FolderEvent>& events);
/// unlinkat(2) of `name` in an open folder; 0 or errno.
int unlinkAt(int folderFd, const char* name);
/// Whether `error` is one of the errnos of a full disk (no room, a quota, the file-size limit).
bool diskFull(int error);
/// fdatasync(2); 0 or errno.
int syncData(int fd);
/// Places storage for [offset, offset + length) without changing the size (fallocate,
/// FALLOC_FL_KEEP_SIZE); 0 or errno (EOPNOTSUPP where the file system cannot).
int reserveSpace(int fd, std::uint64_t offset, std::uint64_t length);
/// Starts the disk's writing of [offset, offset + length) without waiting for it
/// (sync_file_range); nothing is promised until a sync.
void startWriteBack(int fd, std::uint64_t offset, std::uint64_t length);
/// fsync(2), for a folder whose entries must be on the disk; 0 or errno.
int syncAll(int fd);

/// An unnamed regular file in the open folder (O_TMPFILE), made with `mode` under the umask;
/// the errno in `error` (EOPNOTSUPP, EISDIR or EINVAL where the file system has none).
FileDescriptor openUnnamedAt(int folderFd, mode_t mode, int& error);
/// A new regular file `name` in the open folder, never over an entry that is there (EEXIST).
FileDescriptor openNewAt(int folderFd, const char* name, mode_t mode, int& error);
/// Gives the unnamed file `fd` the name `name` in the open folder, never over an entry that
/// is there (EEXIST); 0 or errno.
int linkUnnamedAt(int fd, int folderFd, const char* name);
/// renameat(2) of `from` to `to` within one open folder; with `replace` false the rename never
/// takes a name that is there (EEXIST then): where the file system cannot refuse one in the
/// rename (RENAME_NOREPLACE), a second link takes the name and the first goes; where it has no
/// hard links either, an empty file made only where the name is free (O_EXCL) holds it and
/// the rename replaces that (a kill between the two leaves the empty file). 0 or errno.
int renameAt(int folderFd, const char* from, const char* to, bool replace);
/// renameat2(2) of `from` in one open folder to `to` in another (or the same), by the same
/// rule as renameAt; EXDEV where the two lie on different file systems. 0 or errno.
int renameBetween(int fromFolderFd, const char* from, int toFolderFd, const char* to, bool replace);
/// Makes the empty file `fd` share every block of `sourceFd` (FICLONE): 0 or errno
/// (EOPNOTSUPP, EXDEV or EINVAL where the file system cannot share blocks).
int shareBlocks(int fd, int sourceFd);
/// copy_file_range(2) of up to `count` bytes from `sourceFd` at `from` to `fd` at `to`,
/// carried out by the kernel: the bytes copied (0 at the source's end), or -errno.
long long copyInKernel(int sourceFd, std::uint64_t from, int fd, std::uint64_t to,
                       std::size_t count);
/// Copies every extended attribute of `fromFd` that this process may read onto `toFd`
/// (an ACL among them, system.posix_acl_access); what the destination refuses is skipped.
void copyExtendedAttributes(int fromFd, int toFd);
/// The same from the file at `fromPath` (following links).
void copyExtendedAttributes(const std::string& fromPath, int toFd);
/// Removes the access ACL of `fd` (one a new file took from its folder's default ACL).
void dropAccessAcl(int fd);
/// fchown(2); 0 or errno.
int changeOwnerFd(int fd, uid_t owner, gid_t group);
/// Whether the process has the privileges of the superuser (effective user 0).
bool superuser();
/// The process's effective user.
uid_t effectiveUser();
/// A write past the process's file-size limit fails with EFBIG instead of ending the
/// process by SIGXFSZ.
void ignoreFileSizeSignal();
/// Whether the folder exists and may be read and searched.
bool folderReadable(const std::string& path);
/// The process's working directory ("" when unknown).
std::string workingDirectory();
/// The wall clock.
timespec now();
/// Whether two host times are the same instant, to the nanosecond.
inline bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
/// The monotonic clock at the kernel's tick (a few ms), in nanoseconds: cheap to read often.
std::int64_t coarseMonotonicNs();

/// Blocks (`block`) or unblocks the interrupt signals; `previous` receives which of them
/// were blocked before. Returns 0 or errno.
int maskInterruptSignals(bool block, unsigned& previous);
/// Restores the blocked state of the interrupt signals from a `previous` value.
void restoreInterruptSignals(unsigned previous);
/// Whether an interrupt signal is waiting while blocked (one a copy must stop for).
bool interruptPending();

}  // namespace dos::host

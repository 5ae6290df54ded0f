/*
 * Wraps the Linux calls for files, folders, renames, extended attributes, folder watches and
 * signals, so that callers meet plain results instead of -1 and errno. Many functions answer 0 or
 * the errno value; those that open something return a descriptor and put the errno in `error`,
 * while readAt and copyInKernel return a byte count or the negated errno. Functions taking a
 * folder descriptor act relative to that open folder, whatever happens to its path meanwhile. For
 * watching, openFolderWatcher makes the descriptor that FolderWatch adds folders to and
 * folderEvents drains. maskInterruptSignals and restoreInterruptSignals belong together as a pair,
 * with interruptPending of use between them.
 */
#include "dos/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace dos::host {

// An error from closing is lost here; a caller that needs to know of it calls close() first, after
// which this does nothing.
FileDescriptor::~FileDescriptor() { close(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test, assigning an object to itself would close its descriptor and lose it.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Calling it again is harmless and answers 0. The close is not retried after EINTR: Linux has
// released the number by then, and a second close could hit a descriptor opened since by another
// thread.
int FileDescriptor::close() {
    if (fd_ < 0) {
        return 0;
    }
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

bool FileInfo::isDirectory() const { return S_ISDIR(mode); }
bool FileInfo::isRegular() const { return S_ISREG(mode); }

// A folder anyone may write to but where the sticky bit guards each user's entries, as /tmp has
// it: mode 1777 qualifies, 0777 and 0755 do not.
bool FileInfo::isSharedFolder() const {
    return S_ISDIR(mode) && (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0;
}
// Looks at the owner's mode bit alone, not at whether this process could write the file.
bool FileInfo::ownerMayWrite() const { return (mode & S_IWUSR) != 0; }
// A comparison of totals, not a map of the file: 1 MiB of size with 4096 bytes allocated has
// holes, but blocks reserved past the end count as allocated too and can hide one.
bool FileInfo::hasHoles() const { return isRegular() && allocated < size; }

namespace {

// A system call answering -1 with errno, made again while a signal interrupts it.
template <class Call>
int retried(Call call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// The descriptor a retried open answers, its errno in `error`.
template <class Call>
FileDescriptor opened(Call call, int& error) {
    const int fd = retried(call);
    error = fd < 0 ? errno : 0;
    return FileDescriptor(fd);
}

void fill(const struct stat& st, FileInfo& info) {
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.mode = st.st_mode;
    info.size = static_cast<std::uint64_t>(st.st_size);
    // st_blocks counts units of 512 bytes whatever the file system's own block size is, so 8
    // blocks are 4096 bytes.
    info.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    info.modified = st.st_mtim;
    info.changed = st.st_ctim;
}

}  // namespace

// Follows links: the answer is about the target, and a dangling link gives ENOENT.
int statPath(const std::string& path, FileInfo& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno;
    }
    fill(st, info);
    return 0;
}

int statAt(int folderFd, const char* name, FileInfo& info) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0) {
        return errno;
    }
    fill(st, info);
    return 0;
}

// Describes the entry itself: for a link, the link and not its target, unlike statAt.
int entryInfoAt(int folderFd, const char* name, FileInfo& info) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    fill(st, info);
    return 0;
}

int statFd(int fd, FileInfo& info) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return errno;
    }
    fill(st, info);
    return 0;
}

// The descriptor is closed on exec whatever flags are passed. `mode` matters only when the flags
// create a file, and the umask then applies to it.
FileDescriptor openPath(const std::string& path, int flags, mode_t mode, int& error) {
    return opened([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }, error);
}

FileDescriptor openFolder(const std::string& path, int& error) {
    // With O_DIRECTORY, a path that is no folder fails with ENOTDIR.
    return openPath(path, O_RDONLY | O_DIRECTORY, 0, error);
}

namespace {

EntryType entryType(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryType::File;
        case DT_DIR:
            return EntryType::Folder;
        case DT_LNK:
            return EntryType::Link;
        // Some file systems do not fill in the type; the kind is then known only from a stat. A
        // link likewise needs one to learn what it leads to.
        case DT_UNKNOWN:
            return EntryType::Unknown;
        default:
            return EntryType::Other;
    }
}

}  // namespace

// AT_EACCESS asks for the effective user, the one that opening files goes by; the plain check
// would go by the real user.
bool mayLookIn(int folderFd) { return ::faccessat(folderFd, ".", X_OK, AT_EACCESS) == 0; }

int listFolder(int folderFd, std::vector<char>& arena, std::vector<std::size_t>& starts) {
    arena.clear();
    starts.clear();
    // closedir closes the descriptor that fdopendir was given, so it gets a duplicate and the
    // caller's stays open. The two share one read position, which is why the listing is rewound
    // before the first read.
    int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return errno;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        // Kept before the close below, which may change errno.
        int error = errno;
        ::close(copy);
        return error;
    }
    ::rewinddir(dir);
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end:
        // only a zero set beforehand tells the two apart.
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        // Skips exactly "." and ".."; names such as ".x" or "..." are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        // The type byte goes in front of the name, and offsets are recorded because the arena
        // moves as it grows. If "ab" comes first, its type is at 0, its start is 1 and its NUL is
        // at 3, so the next start is 5.
        arena.push_back(static_cast<char>(entryType(entry->d_type)));
        starts.push_back(arena.size());
        arena.insert(arena.end(), name, name + std::strlen(name) + 1);
    }
    ::closedir(dir);
    // After a failed read the arena holds the entries met so far, so a nonzero result means an
    // incomplete list.
    return error;
}

// Reads on until `count` bytes are there or the file ends, so a short result is not by itself an
// error.
long readAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(fd, bytes + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes already read are handed over rather than lost: with 60 of 100 read before an
            // error, the answer is 60. The negated errno comes back only when nothing was read.
            if (got > 0) {
                break;
            }
            return -errno;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

// The result and `error` are to be read together: on a failure the bytes counted in the result
// have still been stored.
std::size_t writeAllAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset,
                       int& error) {
    error = 0;
    std::size_t stored = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (stored < count) {
        ssize_t n =
            ::pwrite(fd, bytes + stored, count - stored, static_cast<off_t>(offset + stored));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        // A write that stores nothing and reports no error would keep this loop going for ever, so
        // it is taken as a full disk.
        if (n == 0) {
            error = ENOSPC;
            break;
        }
        stored += static_cast<std::size_t>(n);
    }
    return stored;
}

// ENXIO means no data lies between `offset` and the end; other errors say nothing about the
// contents. The seek moves the descriptor's own position, which does not disturb readAt and
// writeAllAt, as they pass their offsets.
DataAhead nextData(int fd, std::uint64_t offset) {
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0) {
        return {DataAhead::Kind::At, static_cast<std::uint64_t>(at)};
    }
    return {errno == ENXIO ? DataAhead::Kind::None : DataAhead::Kind::Unknown, 0};
}

// The end of the file counts as a hole, so a file without holes answers its size. An offset past
// the end gives nothing, as does a failed seek.
std::optional<std::uint64_t> nextHole(int fd, std::uint64_t offset) {
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), SEEK_HOLE);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

// The greatest value stands for no limit, and also for a limit that could not be read.
std::uint64_t fileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

int resizeFd(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int truncateFd(int fd) { return ::ftruncate(fd, 0) == 0 ? 0 : errno; }

int changeModeFd(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0 ? 0 : errno; }

int setModifiedTime(int fd, const timespec& when) {
    // The access time is given as it stands rather than left out: the FUSE drivers built on
    // libfuse 2 (exfat-fuse, fusefat) drop a change of the modification time alone, and
    // report it done.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return errno;
    }
    std::array<timespec, 2> times{};
    times[0] = st.st_atim;
    times[1] = when;
    return ::futimens(fd, times.data()) == 0 ? 0 : errno;
}

int unlinkPath(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

// Must be non-blocking: folderEvents reads until nothing is left and would otherwise wait there
// for the next change.
FileDescriptor openFolderWatcher(int& error) {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return FileDescriptor(fd);
}

FolderWatch::FolderWatch(int watcher, const std::string& path) : watcher_(watcher) {
    // Covers names coming and going and the folder's own end or move, but not writes to the files
    // in it. IN_ONLYDIR refuses a path that is no folder.
    constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // Negative on failure, which makes remove() do nothing. The host gives one number per folder
    // and watcher, so two of these objects on the same folder would share it, and removing one
    // would end the watch for both.
    watch_ = ::inotify_add_watch(watcher, path.c_str(), kMask);
}

FolderWatch::~FolderWatch() { remove(); }

void FolderWatch::remove() {
    // A watch the host ended itself (its folder gone) is refused here, which is no matter.
    if (watch_ >= 0) {
        ::inotify_rm_watch(watcher_, watch_);
        watch_ = -1;
    }
}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
    if (this != &other) {
        remove();
        watcher_ = other.watcher_;
        watch_ = other.watch_;
        // Leaves the watch with a single owner, so that the other object's destructor does not end
        // it.
        other.watch_ = -1;
    }
    return *this;
}

void folderEvents(int watcher, std::vector<FolderEvent>& events) {
    events.clear();
    // The records are read in place, so the buffer needs their alignment. It also has room for at
    // least one record with the longest name; a smaller one would make the read fail.
    alignas(inotify_event) std::array<char, 16384> buffer{};
    for (;;) {
        ssize_t n = ::read(watcher, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Normally EAGAIN, meaning that the queue is drained; any other error ends the reading in
        // the same way.
        if (n <= 0) {
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            // Records vary in length: the fixed head is followed by `len` bytes of name and
            // padding, which may be none.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            FolderEvent out;
            out.watch = event->wd;
            // The queue overflowed and events were dropped. Such a record belongs to no single
            // watch (its number is -1), so no folder can be named as the one affected.
            if (event->mask & IN_Q_OVERFLOW) {
                out.kind = FolderEvent::Kind::Lost;
            } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                out.kind = FolderEvent::Kind::Added;
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                out.kind = FolderEvent::Kind::Removed;
            }
            // Events about the watched folder itself carry no name. Where there is one it is
            // padded with NULs, so it is taken as a C string and not by `len`.
            if (event->len > 0) {
                out.name = event->name;
            }
            events.push_back(std::move(out));
        }
    }
}

int unlinkAt(int folderFd, const char* name) {
    return ::unlinkat(folderFd, name, 0) == 0 ? 0 : errno;
}

// Sets blocks aside without moving the end of the file, so its size still tells only what has been
// written.
int reserveSpace(int fd, std::uint64_t offset, std::uint64_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(length)) == 0
               ? 0
               : errno;
}

// Starts writing the range out without waiting for it. It promises nothing about the data being on
// the disk, which takes syncData or syncAll, and its result is ignored.
void startWriteBack(int fd, std::uint64_t offset, std::uint64_t length) {
    ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

// Counts a used-up quota and a file grown past its permitted size as a full disk too. EFBIG can
// arrive for a size limit only because ignoreFileSizeSignal keeps the signal from ending the
// process.
bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

int syncAll(int fd) {
    return retried([fd] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// The file has no name and vanishes when its descriptor closes, unless linkUnnamedAt gives it one
// first. O_EXCL is left out because it would forbid that link.
FileDescriptor openUnnamedAt(int folderFd, mode_t mode, int& error) {
    return opened([&] { return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode); },
                  error);
}

// Fails with EEXIST when the name is taken, even by a dangling link, so success means that the
// file was made here.
FileDescriptor openNewAt(int folderFd, const char* name, mode_t mode, int& error) {
    constexpr int kFlags = O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    return opened([&] { return ::openat(folderFd, name, kFlags, mode); }, error);
}

int linkUnnamedAt(int fd, int folderFd, const char* name) {
    // Through the process's own view of its descriptors, which any user may link from; the
    // empty path of the descriptor itself where that view is not mounted.
    std::array<char, 32> self{};
    std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd);
    // The entry under /proc is itself a link, so it has to be followed to reach the file. A link
    // never replaces: a taken name comes back as EEXIST.
    if (::linkat(AT_FDCWD, self.data(), folderFd, name, AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return ::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int renameAt(int folderFd, const char* from, const char* to, bool replace) {
    return renameBetween(folderFd, from, folderFd, to, replace);
}

namespace {

// The rename itself, its errno or 0, with `keepTime` run once it is done.
template <class KeepTime>
int renameOnly(int fromFolderFd, const char* from, int toFolderFd, const char* to, bool replace,
               KeepTime keepTime) {
    // The target name passes from the old file to the new one in a single step, so it is never
    // missing in between.
    if (replace) {
        if (::renameat(fromFolderFd, from, toFolderFd, to) != 0) {
            return errno;
        }
        keepTime();
        return 0;
    }
    if (::renameat2(fromFolderFd, from, toFolderFd, to, RENAME_NOREPLACE) == 0) {
        keepTime();
        return 0;
    }
    // These two errors say that the flag is not supported; others, such as EEXIST for a taken
    // name, are the final answer.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system that cannot refuse a taken name in the rename itself (FUSE mounts, sshfs):
    // a second link under the new name cannot take one either, and the old name then goes.
    if (::linkat(fromFolderFd, from, toFolderFd, to, 0) == 0) {
        ::unlinkat(fromFolderFd, from, 0);
        keepTime();
        return 0;
    }
    // Only errors meaning that no link can be made here lead on to the last way; EEXIST ends it,
    // as the name is taken.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) {
        return errno;
    }
    // Nor hard links (exFAT, FAT): the name is held by an empty file that only a free name
    // can be made as, and the rename then replaces that file.
    const int held =
        ::openat(toFolderFd, to, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (held < 0) {
        return errno;
    }
    struct stat placeholder {};
    // Remembers which file the placeholder is, for the clean-up after a failed rename. If this
    // fails, the placeholder is left alone.
    const bool known = ::fstat(held, &placeholder) == 0;
    ::close(held);
    if (::renameat(fromFolderFd, from, toFolderFd, to) == 0) {
        keepTime();
        return 0;
    }
    // Saved first, because the clean-up calls below may overwrite errno.
    const int error = errno;
    // The placeholder goes again, while it is still the one made here.
    struct stat now {};
    // Device, inode and a size of zero must all match, so a file that another program put under
    // the name, or has written into, is not deleted.
    if (known && ::fstatat(toFolderFd, to, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == placeholder.st_dev && now.st_ino == placeholder.st_ino && now.st_size == 0) {
        ::unlinkat(toFolderFd, to, 0);
    }
    return error;
}

}  // namespace

int renameBetween(int fromFolderFd, const char* from, int toFolderFd, const char* to,
                  bool replace) {
    // Has to be taken before the rename, which does away with the old name. If it fails, the
    // rename still goes ahead and the time is left alone.
    struct stat before {};
    const bool known = ::fstatat(fromFolderFd, from, &before, AT_SYMLINK_NOFOLLOW) == 0;
    return renameOnly(fromFolderFd, from, toFolderFd, to, replace, [&] {
        // A file system that makes the renamed file's entry anew may date it anew (fusefat):
        // the file keeps the time it had.
        struct stat after {};
        if (known && S_ISREG(before.st_mode) &&
            ::fstatat(toFolderFd, to, &after, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(after.st_mode) &&
            !sameTime(after.st_mtim, before.st_mtim)) {
            // Reached only for a regular file whose time did change. The result is ignored, since
            // the rename itself is done and counts as a success.
            const std::array<timespec, 2> times = {before.st_atim, before.st_mtim};
            ::utimensat(toFolderFd, to, times.data(), AT_SYMLINK_NOFOLLOW);
        }
    });
}

// Makes the file share the source's blocks instead of copying them. It fails where the file system
// cannot do that or the two lie on different ones, so the caller needs another way to copy.
int shareBlocks(int fd, int sourceFd) { return ::ioctl(fd, FICLONE, sourceFd) == 0 ? 0 : errno; }

// Positions go in and out through local offsets, so neither descriptor's own position moves. It
// may copy fewer than `count` bytes and answers 0 at the end of the source; a caller wanting all
// of them calls again with both offsets moved on.
long long copyInKernel(int sourceFd, std::uint64_t from, int fd, std::uint64_t to,
                       std::size_t count) {
    auto in = static_cast<off64_t>(from);
    auto out = static_cast<off64_t>(to);
    ssize_t n = 0;
    do {
        n = ::copy_file_range(sourceFd, &in, fd, &out, count, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -static_cast<long long>(errno) : static_cast<long long>(n);
}

namespace {

// Copies every extended attribute that `list` names and `get` reads onto `toFd`; what the
// destination refuses is skipped. `list(buffer, size)` and `get(name, buffer, size)` answer as
// listxattr and getxattr do.
template <class List, class Get>
void copyAttributes(List list, Get get, int toFd) {
    std::vector<char> names;
    for (int tries = 0;; ++tries) {
        const ssize_t size = list(nullptr, 0);
        // Zero means no attributes, and a negative size that they cannot be listed. A list that
        // keeps growing is given up after four fetches.
        if (size <= 0 || tries == 4) {
            return;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return;  // on ERANGE the list grew between the two calls: asked again
        }
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        // The names stand one after another, each with its NUL: for "user.a" and "user.b" the
        // position goes 0, 7, 14 and stops at the list's size.
        at += std::strlen(name) + 1;
        const ssize_t size = get(name, nullptr, 0);
        // An attribute that has gone since the listing, or may not be read, does not hold up the
        // others.
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = get(name, value.data(), value.size());
        if (got >= 0) {
            ::fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }
}

}  // namespace

void copyExtendedAttributes(int fromFd, int toFd) {
    copyAttributes(
        [fromFd](char* names, std::size_t size) { return ::flistxattr(fromFd, names, size); },
        [fromFd](const char* name, void* value, std::size_t size) {
            return ::fgetxattr(fromFd, name, value, size);
        },
        toFd);
}

// For a source known by its path; links are followed, so the attributes are those of the target.
void copyExtendedAttributes(const std::string& fromPath, int toFd) {
    const char* path = fromPath.c_str();
    copyAttributes([path](char* names, std::size_t size) { return ::listxattr(path, names, size); },
                   [path](const char* name, void* value, std::size_t size) {
                       return ::getxattr(path, name, value, size);
                   },
                   toFd);
}

// An access ACL is stored as an extended attribute and so can arrive with the copied ones.
// Changing the mode alone would leave its entries for named users and groups in place. Having none
// to remove is no matter, hence no result.
void dropAccessAcl(int fd) { ::fremovexattr(fd, "system.posix_acl_access"); }

// Linux may clear the set-user and set-group bits on a change of owner, so a mode that holds them
// is to be set after this call.
int changeOwnerFd(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

bool superuser() { return ::geteuid() == 0; }

uid_t effectiveUser() { return ::geteuid(); }

// Waits for the contents and what is needed to read them back, such as a new size, but not for
// times alone; syncAll covers those too.
int syncData(int fd) {
    return retried([fd] { return ::fdatasync(fd); }) == 0 ? 0 : errno;
}

// Without this, a write past the process's file size limit would by default end the process; with
// it the write fails with EFBIG. It holds for the whole process.
void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

// Listing the names needs the read permission and reaching the entries the search permission.
// access() goes by the real user, unlike mayLookIn.
bool folderReadable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

std::string workingDirectory() {
    std::array<char, PATH_MAX> buffer{};
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Empty when there is no path to give, for instance because the folder has been deleted or
        // its path does not fit the buffer.
        return {};
    }
    return buffer.data();
}

timespec now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

// A cheap clock that advances only with the kernel's tick, so two close readings may be equal. It
// suits measuring intervals and cannot be compared with now(), which gives the time of day.
std::int64_t coarseMonotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

namespace {

// A signal's place here is its bit in the `previous` words: SIGINT is 1, SIGTERM 2 and SIGHUP 4.
// Masking and restoring both rely on this order.
constexpr std::array<int, 3> kInterruptSignals = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kInterruptSignals) {
        sigaddset(&set, s);
    }
    return set;
}

}  // namespace

// Sets the calling thread's mask and notes in `previous` which of the three were blocked before:
// with only SIGTERM blocked it is 2. The result is the error number itself, not -1 with errno.
int maskInterruptSignals(bool block, unsigned& previous) {
    sigset_t set = interruptSet();
    sigset_t old;
    // If the call below fails, `old` may not be written; emptied here, it then gives a `previous`
    // of 0.
    sigemptyset(&old);
    int result = ::pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, &old);
    previous = 0;
    for (std::size_t i = 0; i < kInterruptSignals.size(); ++i) {
        if (sigismember(&old, kInterruptSignals[i]) == 1) {
            previous |= 1u << i;
        }
    }
    return result;
}

// Puts the three signals back as `previous` has them and leaves others alone: 2 blocks SIGTERM and
// unblocks SIGINT and SIGHUP. A signal that was waiting may be delivered as soon as it is
// unblocked.
void restoreInterruptSignals(unsigned previous) {
    sigset_t block;
    sigset_t unblock;
    sigemptyset(&block);
    sigemptyset(&unblock);
    for (std::size_t i = 0; i < kInterruptSignals.size(); ++i) {
        sigaddset((previous & (1u << i)) ? &block : &unblock, kInterruptSignals[i]);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::pthread_sigmask(SIG_BLOCK, &block, nullptr);
}

// Tells whether one of the three arrived while blocked, without taking it: it stays pending and is
// still delivered on unblocking. Unblocked signals do not normally wait, so the answer means
// something only while they are masked.
bool interruptPending() {
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0) {
        return false;
    }
    for (int s : kInterruptSignals) {
        if (sigismember(&pending, s) == 1) {
            return true;
        }
    }
    return false;
}

}  // namespace dos::host

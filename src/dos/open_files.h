// The files the process has open, by DOS handle: the one registration of every file a create,
// an open or a copy gives a handle, the write-outs that keep every handle's bytes in request
// order, the close, where a create or a copy puts its file by DOS's rules of keeping host
// names, and a copy's file, made without a name and given it once whole (copies.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dos/file_stream.h"
#include "dos/folders.h"
#include "dos/handles.h"
#include "dos/host_io.h"
#include "dos/outcome.h"

namespace dos {

class OpenFiles {
  public:
    /// The open files of the layer whose folders are `folders` (a copy's file changes them)
    /// and whose host calls go under `host`'s fault plan; both outlive this.
    OpenFiles(Folders& folders, HostCalls& host) : folders_(folders), host_(host) {}
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // --- Handles ------------------------------------------------------------------------
    OpenFile* find(Handle handle) { return handles_.find(handle); }
    /// Whether every handle is in use: nothing is truncated or made then.
    bool full() const { return handles_.full(); }
    /// Whether the host file is open in the process (the same device and inode as a handle's).
    bool holds(dev_t device, ino_t inode) const { return handles_.holds(device, inode); }

    /// What a file holds when it gets its handle.
    struct Contents {
        std::uint64_t size = 0;
        bool holes = false;       ///< it has holes: reads ask the host where its data lies
        bool keepHoles = false;   ///< zeros written at or past its end are left as holes
        bool writesBack = false;  ///< it is put on the disk when complete (FileStream)

        /// A file opened as it is on the host.
        static Contents of(const host::FileInfo& info) {
            return {info.size, info.hasHoles(), false, false};
        }
        /// A file made or truncated, empty.
        static Contents empty(bool keepHoles) { return {0, false, keepHoles, false}; }
    };
    /// Gives the file on `fd` a handle: the one entry that every create, open and copy makes.
    /// `info` is the host file's stat, `dosName` the name it was opened by (upper case, no
    /// folder) and `hostName` its host name in its folder; `copy` for a copy in the making.
    /// AX = the handle; code 4 when every handle is in use.
    Outcome enter(host::FileDescriptor fd, std::uint8_t access, const host::FileInfo& info,
                  std::string dosName, std::string hostName, const Contents& contents,
                  std::optional<CopyPlacement> copy = std::nullopt);
    /// 3Eh: frees the handle whatever the write-out reports; a copy that never got its name
    /// goes, with nothing written out.
    Outcome close(Handle handle);
    /// 68h: every byte written through the handle is on the disk.
    Outcome commit(Handle handle);

    // --- Buffers ------------------------------------------------------------------------
    /// Writes out the bytes every handle has gathered, before a request reads sizes, times,
    /// attributes or directory entries. A failure stays with the handle, which reports it at
    /// its own next write-out.
    void writeOutAll();
    /// Keeps the other handles of `file`'s host file in step with it: what they gathered is
    /// written out before `file` reads, seeks from the end or writes (so that every handle's
    /// bytes reach the file in request order), and what they read ahead is dropped when it
    /// writes.
    void writeOutOthers(const OpenFile& file);
    void dropOthersReadAhead(const OpenFile& file);
    /// Whether a new file keeps the holes of zeros written to it: when the file opened for
    /// reading last, the one being copied, has holes.
    bool copiesHoles() const {
        const OpenFile* source = handles_.lastOpenedForReading();
        return source != nullptr && source->holes;
    }
    /// After a write-out, puts back the time set by 5701h when bytes went out since it was
    /// set or `touched` says the time may have moved.
    static void putStampBack(OpenFile& file, bool touched);
    /// Puts the file's bytes on the disk (fdatasync, under the host fault plan): 0 or errno.
    int sync(int fd);

    // --- Where a create or a copy puts its file -----------------------------------------
    /// Where a create or a copy puts its file in the located folder, by DOS's rules of
    /// keeping host names: the entry it replaces, or a new host name.
    struct Placement {
        std::optional<std::size_t> target;
        std::string newHostName;
    };
    /// `lentHostName`: the host name a moved file lends, in place of a file open for reading.
    Placement place(const Located& located, const std::string* lentHostName = nullptr) const;
    /// Whether the file at `hostPath`, in the folder `located` ends in, may be replaced (by a
    /// create or a copy): a regular file, writable, not open in the process, and not planted
    /// there by another user. `info` receives what it is.
    bool mayReplace(const Located& located, const std::string& hostPath,
                    host::FileInfo& info) const;
    /// Whether the file that `info` describes may be replaced, by the same rule.
    bool mayReplace(const host::FileInfo& info) const;
    /// Whether the entry `name` of a folder (`folderFd`, or AT_FDCWD with a host path for
    /// `name`), described by `folder`, was planted there by another user: in a shared folder
    /// (anyone may write there, the sticky bit set, as /tmp) an entry, a link not followed,
    /// that belongs neither to this user nor to the folder's owner. It is never replaced, as
    /// the kernel refuses to open one for writing there (fs.protected_regular and
    /// fs.protected_symlinks), root's copy included.
    static bool plantedByAnother(int folderFd, const host::FileInfo& folder, const char* name);

    // --- Copies (copies.cpp) ------------------------------------------------------------
    /// The file open on `handle`, and what its host file is now (`info`); a failure as DOS
    /// reports it.
    std::optional<Outcome> statOpen(Handle handle, const OpenFile*& file, host::FileInfo& info);
    /// Dos::createCopy of `source` (whose stat is `sourceInfo`) to the name `destination`
    /// located (Purpose::NewName). AX = the handle.
    Outcome createCopy(const Located& destination, const OpenFile& source,
                       const host::FileInfo& sourceInfo, bool keepOwner);
    /// Dos::placeCopy.
    Outcome placeCopy(Handle handle, bool durable);

  private:
    /// The name the copy takes and the file there it replaces (`target`, when it does), by
    /// DOS's rules of keeping host names and of replacing files; its folder opened.
    std::optional<Outcome> copyTarget(const Located& destination, const host::FileInfo& sourceInfo,
                                      CopyPlacement& copy, host::FileInfo& target) const;
    /// The copy's file, made with `mode` in its folder: unnamed, or under a hidden name
    /// where the file system has no unnamed files.
    std::optional<Outcome> makeCopyFile(CopyPlacement& copy, mode_t mode, host::FileDescriptor& fd);
    /// Writes out what the file gathered, if anything; a failure stays with it.
    void writeOutPending(OpenFile& file);
    /// Removes what an unplaced copy left in its folder (a named temporary file).
    void discardCopy(OpenFile& file);
    /// A hidden host name (".XXXXXXXX") unlike every other of the run.
    std::string nextHiddenName();
    /// Makes an entry under a hidden name (`make` of the name: 0 or errno), a new name each
    /// time one is taken (EEXIST); 0 or the errno of the last try, `name` the last name.
    template <class Make>
    int underHiddenName(std::string& name, Make make);

    Folders& folders_;
    HostCalls& host_;
    HandleTable handles_;
    /// Counts the hidden names tried, so that no two tries of the run are alike.
    std::uint32_t uniqueNamesTried_ = 0;
};

}  // namespace dos

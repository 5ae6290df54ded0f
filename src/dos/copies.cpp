// A copy's new file: made beside its destination without a name, written, and given the
// destination's name only when it is whole, so that a failure or a kill leaves the name as
// it was and nothing else. Whether the copy replaces a file is decided when it begins.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "dos/open_files.h"

namespace dos {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAccessBits = 0777;
constexpr mode_t kOwnerWrite = 0200;
constexpr mode_t kOwnerOnly = 0700;

// A host error met placing the copy: a full disk is DOS's own code for it, since the copy's
// last bytes were acknowledged before the disk could refuse them.
Outcome placingFailure(int error, HostOp op) {
    if (host::diskFull(error)) {
        return Outcome::fail(err::kInsufficientDiskSpace);
    }
    return Outcome::from(mapHostError(error, op, true));
}

// The modes of a copy's file: the one it ends with, and the one it is made with.
struct CopyModes {
    mode_t mode = 0;
    mode_t madeWith = 0;
};

// A replaced file keeps its mode, owner and group; a new one has the source's access bits
// with the owner's write bit (attribute 0) under the umask, and no set-id bits. The file is
// made no wider than it ends up.
CopyModes copyModes(const CopyPlacement& copy, const host::FileInfo& target,
                    const host::FileInfo& source) {
    const mode_t mode =
        copy.replaces ? target.mode & kPermissionBits : (source.mode & kAccessBits) | kOwnerWrite;
    return {mode, copy.replaces ? mode & kOwnerOnly : mode};
}

// Gives the copy's file (`fd`, made with CopyModes::madeWith) its owner, its mode, and the ACL
// and extended attributes it takes: those of the file it replaces (`target`), or, for a Move
// (`keepOwner`), those of its source (`sourceInfo`, open on `sourceFd`).
void giveOwnerAndMode(int fd, const CopyPlacement& copy, const host::FileInfo& target,
                      const host::FileInfo& sourceInfo, int sourceFd, bool keepOwner, mode_t mode) {
    // Ownership where the host permits it: a user who may not give a file away keeps it.
    if (copy.replaces || (keepOwner && host::superuser())) {
        const host::FileInfo& owner = copy.replaces ? target : sourceInfo;
        if (host::changeOwnerFd(fd, owner.owner, owner.group) != 0) {
            host::changeOwnerFd(fd, static_cast<uid_t>(-1), owner.group);
        }
    }
    if (copy.replaces) {
        // The replaced file's ACL and extended attributes, not what the folder gives a new
        // file: the copy is open to no one the file it replaces was not open to. The mode set
        // after them is the one the old file's ACL showed.
        host::dropAccessAcl(fd);
        host::copyExtendedAttributes(joinHost(copy.folderHost, copy.targetName), fd);
        host::changeModeFd(fd, mode);
    } else if (keepOwner) {
        // A Move from another file system keeps what a rename would: the mode as the source
        // has it (its owner's write bit added), not narrowed by the umask, and the extended
        // attributes and ACL that the destination takes. No one can open the copy yet.
        host::changeModeFd(fd, mode);
        host::copyExtendedAttributes(sourceFd, fd);
    }
}

}  // namespace

std::string OpenFiles::nextHiddenName() {
    const std::uint32_t seed =
        static_cast<std::uint32_t>(host::now().tv_nsec) ^ (++uniqueNamesTried_ * 0x9E3779B9u);
    char text[16];
    std::snprintf(text, sizeof text, ".%08X", seed);
    return text;
}

template <class Make>
int OpenFiles::underHiddenName(std::string& name, Make make) {
    constexpr int kTries = 64;
    int error = EEXIST;
    for (int tries = 0; tries < kTries && error == EEXIST; ++tries) {
        name = nextHiddenName();
        error = make(name.c_str());
    }
    return error;
}

Outcome OpenFiles::createCopy(const Located& destination, const OpenFile& source,
                              const host::FileInfo& sourceInfo, bool keepOwner) {
    if (handles_.full()) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    CopyPlacement copy;
    host::FileInfo target;
    if (auto refused = copyTarget(destination, sourceInfo, copy, target)) {
        return *refused;
    }
    const CopyModes modes = copyModes(copy, target, sourceInfo);
    host::FileDescriptor fd;
    if (auto refused = makeCopyFile(copy, modes.madeWith, fd)) {
        return *refused;
    }
    giveOwnerAndMode(fd.get(), copy, target, sourceInfo, source.fd.get(), keepOwner, modes.mode);
    host::FileInfo info;
    if (int e = host::statFd(fd.get(), info); e != 0) {
        return Outcome::from(mapHostError(e, HostOp::Create, true));
    }
    Contents contents = Contents::empty(source.holes);
    contents.writesBack = copy.replaces || keepOwner;  // synced before it takes the name
    std::string hostName = copy.targetName;            // taken before the copy goes into its entry
    return enter(std::move(fd), 2, info, destination.components.back(), std::move(hostName),
                 contents, std::move(copy));
}

std::optional<Outcome> OpenFiles::copyTarget(const Located& destination,
                                             const host::FileInfo& sourceInfo, CopyPlacement& copy,
                                             host::FileInfo& target) const {
    const Placement placement = place(destination);
    if (placement.target) {
        copy.targetName = std::string(destination.folder->hostNames[*placement.target]);
        const std::string targetPath = joinHost(destination.folderHost, copy.targetName);
        if (!mayReplace(destination, targetPath, target) ||
            (target.device == sourceInfo.device && target.inode == sourceInfo.inode)) {
            return Outcome::fail(err::kAccessDenied);
        }
        copy.replaces = true;
    } else {
        copy.targetName = placement.newHostName;
    }
    int error = 0;
    copy.folder = host::openFolder(destination.folderHost, error);
    if (!copy.folder.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Create, true));
    }
    copy.folderHost = destination.folderHost;
    copy.folderDevice = destination.folderInfo.device;
    copy.folderInode = destination.folderInfo.inode;
    return std::nullopt;
}

std::optional<Outcome> OpenFiles::makeCopyFile(CopyPlacement& copy, mode_t mode,
                                               host::FileDescriptor& fd) {
    int error = host_.faults.next(HostFault::Call::Unnamed);
    if (error == 0) {
        fd = host::openUnnamedAt(copy.folder.get(), mode, error);
    }
    if (!fd.valid() && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
        // No unnamed files here: a hidden named one, which no listing of files shows.
        const FolderKey key{copy.folderDevice, copy.folderInode};
        folders_.watch(key, copy.folderHost);
        error = underHiddenName(copy.temporaryName, [&](const char* name) {
            int made = 0;
            fd = host::openNewAt(copy.folder.get(), name, mode, made);
            return made;
        });
        if (fd.valid()) {
            folders_.added(key, copy.folderHost, copy.temporaryName);
        } else if (error == EEXIST) {
            return Outcome::fail(err::kAccessDenied);
        }
    }
    if (!fd.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Create, true));
    }
    return std::nullopt;
}

Outcome OpenFiles::placeCopy(Handle handle, bool durable) {
    OpenFile* file = handles_.find(handle);
    if (file == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    if (!file->copy || file->copy->placed) {
        return Outcome::fail(err::kInvalidFunction);
    }
    CopyPlacement& copy = *file->copy;
    const int fd = file->fd.get();
    if (int e = file->stream.writeOut(fd, host_); e != 0) {
        return host::diskFull(e) ? placingFailure(e, HostOp::WriteOut) : writeOutFailure(e);
    }
    // The copy holds no storage past its end when it takes the name.
    if (int e = file->stream.releasePreallocated(fd); e != 0) {
        return writeOutFailure(e);
    }
    // The time set by 5701h stands after the last bytes went out and the storage went back.
    putStampBack(*file, true);
    // The file that is replaced was the only other copy of its bytes, and a Move's source
    // goes after this: either way the bytes are on the disk before the name is.
    if (copy.replaces || durable) {
        if (int e = sync(fd); e != 0) {
            return placingFailure(e, HostOp::WriteOut);
        }
    }
    const FolderKey key{copy.folderDevice, copy.folderInode};
    folders_.watch(key, copy.folderHost);
    const int folder = copy.folder.get();
    const char* target = copy.targetName.c_str();
    if (copy.replaces) {
        // A file there may still be replaced only by DOS's rules, and only if no other user
        // planted it in a shared folder meanwhile.
        host::FileInfo now;
        host::FileInfo folderNow;
        if ((host::statAt(folder, target, now) == 0 && !mayReplace(now)) ||
            (host::statFd(folder, folderNow) == 0 && plantedByAnother(folder, folderNow, target))) {
            return Outcome::fail(err::kAccessDenied);
        }
    }
    int e = 0;
    if (!copy.temporaryName.empty()) {
        e = host::renameAt(folder, copy.temporaryName.c_str(), target, copy.replaces);
    } else if (!copy.replaces) {
        e = host::linkUnnamedAt(fd, folder, target);
    } else {
        // An unnamed file cannot be linked over a name: it is linked under a hidden one and
        // renamed over the name in one step.
        std::string hidden;
        e = underHiddenName(
            hidden, [&](const char* name) { return host::linkUnnamedAt(fd, folder, name); });
        if (e == 0) {
            e = host::renameAt(folder, hidden.c_str(), target, true);
            if (e != 0) {
                host::unlinkAt(folder, hidden.c_str());
            }
        }
    }
    if (e == EEXIST) {
        return Outcome::fail(err::kFileExists);
    }
    if (e != 0) {
        return placingFailure(e, HostOp::Create);
    }
    if (!copy.temporaryName.empty()) {
        folders_.removed(key, copy.folderHost, copy.temporaryName);
        copy.temporaryName.clear();
    }
    folders_.added(key, copy.folderHost, copy.targetName);
    copy.placed = true;
    // A Move deletes its source next: the new name is on the disk first.
    if (durable) {
        if (int synced = host::syncAll(folder); synced != 0) {
            return placingFailure(synced, HostOp::WriteOut);
        }
    }
    return Outcome::ok();
}

void OpenFiles::discardCopy(OpenFile& file) {
    if (!file.copy || file.copy->placed || file.copy->temporaryName.empty()) {
        return;
    }
    CopyPlacement& copy = *file.copy;
    if (host::unlinkAt(copy.folder.get(), copy.temporaryName.c_str()) == 0) {
        folders_.removed(FolderKey{copy.folderDevice, copy.folderInode}, copy.folderHost,
                         copy.temporaryName);
    }
    copy.temporaryName.clear();
}

}  // namespace dos

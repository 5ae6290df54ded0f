// A copy's new file: made beside its destination without a name, written, and given the
// destination's name only when it is whole, so that a failure or a kill leaves the name as
// it was and nothing else. Whether the copy replaces a file is decided when it begins.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "dos/dos_impl.h"
#include "dos/names.h"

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

}  // namespace

std::string Dos::Impl::nextHiddenName() {
    const std::uint32_t seed =
        static_cast<std::uint32_t>(host::now().tv_nsec) ^ (++uniqueNamesTried * 0x9E3779B9u);
    char text[16];
    std::snprintf(text, sizeof text, ".%08X", seed);
    return text;
}

template <class Make>
int Dos::Impl::underHiddenName(std::string& name, Make make) {
    constexpr int kTries = 64;
    int error = EEXIST;
    for (int tries = 0; tries < kTries && error == EEXIST; ++tries) {
        name = nextHiddenName();
        error = make(name.c_str());
    }
    return error;
}

Outcome Dos::Impl::createCopyFile(std::string_view path, Handle sourceHandle, bool keepOwner) {
    const OpenFile* source = handles.find(sourceHandle);
    if (source == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    host::FileInfo sourceInfo;
    if (int e = host::statFd(source->fd.get(), sourceInfo); e != 0) {
        return Outcome::from(mapHostError(e, HostOp::Other, true));
    }
    Located located;
    if (auto refused = locateNewName(path, located)) {
        return *refused;
    }
    if (handles.full()) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    CopyPlacement copy;
    const Placement place = placeFile(located);
    host::FileInfo target;
    if (place.target) {
        copy.targetName = std::string(located.folder->hostNames[*place.target]);
        const std::string targetPath = joinHost(located.folderHost, copy.targetName);
        if (!mayReplace(targetPath, target) ||
            plantedByAnother(AT_FDCWD, located.folderInfo, targetPath.c_str()) ||
            (target.device == sourceInfo.device && target.inode == sourceInfo.inode)) {
            return Outcome::fail(err::kAccessDenied);
        }
        copy.replaces = true;
    } else {
        copy.targetName = place.newHostName;
    }
    int error = 0;
    copy.folder = host::openFolder(located.folderHost, error);
    if (!copy.folder.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Create, true));
    }
    copy.folderHost = located.folderHost;
    copy.folderDevice = located.folderInfo.device;
    copy.folderInode = located.folderInfo.inode;

    // A replaced file keeps its mode, owner and group; a new one has the source's access
    // bits with the owner's write bit (attribute 0) under the umask, and no set-id bits. The
    // file is made no wider than it ends up.
    const mode_t mode = copy.replaces ? target.mode & kPermissionBits
                                      : (sourceInfo.mode & kAccessBits) | kOwnerWrite;
    const mode_t madeWith = copy.replaces ? mode & kOwnerOnly : mode;
    host::FileDescriptor fd;
    error = host.faults.next(HostFault::Call::Unnamed);
    if (error == 0) {
        fd = host::openUnnamedAt(copy.folder.get(), madeWith, error);
    }
    if (!fd.valid() && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
        // No unnamed files here: a hidden named one, which no listing of files shows.
        const FolderKey key{copy.folderDevice, copy.folderInode};
        folders.watch(key, copy.folderHost);
        error = underHiddenName(copy.temporaryName, [&](const char* name) {
            int made = 0;
            fd = host::openNewAt(copy.folder.get(), name, madeWith, made);
            return made;
        });
        if (fd.valid()) {
            folders.added(key, copy.folderHost, copy.temporaryName);
        } else if (error == EEXIST) {
            return Outcome::fail(err::kAccessDenied);
        }
    }
    if (!fd.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Create, true));
    }
    // Ownership where the host permits it: a user who may not give a file away keeps it.
    if (copy.replaces || (keepOwner && host::superuser())) {
        const host::FileInfo& owner = copy.replaces ? target : sourceInfo;
        if (host::changeOwnerFd(fd.get(), owner.owner, owner.group) != 0) {
            host::changeOwnerFd(fd.get(), static_cast<uid_t>(-1), owner.group);
        }
    }
    if (copy.replaces) {
        // The replaced file's ACL and extended attributes, not what the folder gives a new
        // file: the copy is open to no one the file it replaces was not open to. The mode set
        // after them is the one the old file's ACL showed.
        host::dropAccessAcl(fd.get());
        host::copyExtendedAttributes(joinHost(copy.folderHost, copy.targetName), fd.get());
        host::changeModeFd(fd.get(), mode);
    } else if (keepOwner) {
        // A Move from another file system keeps what a rename would: the mode as the source
        // has it (its owner's write bit added), not narrowed by the umask, and the extended
        // attributes and ACL that the destination takes. No one can open the copy yet.
        host::changeModeFd(fd.get(), mode);
        host::copyExtendedAttributes(source->fd.get(), fd.get());
    }
    host::FileInfo info;
    if (int e = host::statFd(fd.get(), info); e != 0) {
        return Outcome::from(mapHostError(e, HostOp::Create, true));
    }
    OpenFile file;
    file.fd = std::move(fd);
    file.access = 2;
    file.device = info.device;
    file.inode = info.inode;
    file.dosName = located.components.back();
    file.hostName = copy.targetName;
    file.stream = FileStream(0, false, source->holes);
    if (copy.replaces || keepOwner) {
        file.stream.startWritingBack();  // synced before it takes the name
    }
    file.copy = std::move(copy);
    auto handle = handles.add(std::move(file));
    if (!handle) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    return Outcome::ok(*handle);
}

Outcome Dos::Impl::placeCopyFile(Handle handle, bool durable) {
    OpenFile* file = handles.find(handle);
    if (file == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    if (!file->copy || file->copy->placed) {
        return Outcome::fail(err::kInvalidFunction);
    }
    CopyPlacement& copy = *file->copy;
    const int fd = file->fd.get();
    if (int e = file->stream.writeOut(fd, host); e != 0) {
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
        if (int e = syncFile(fd); e != 0) {
            return placingFailure(e, HostOp::WriteOut);
        }
    }
    const FolderKey key{copy.folderDevice, copy.folderInode};
    folders.watch(key, copy.folderHost);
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
        folders.removed(key, copy.folderHost, copy.temporaryName);
        copy.temporaryName.clear();
    }
    folders.added(key, copy.folderHost, copy.targetName);
    copy.placed = true;
    // A Move deletes its source next: the new name is on the disk first.
    if (durable) {
        if (int synced = host::syncAll(folder); synced != 0) {
            return placingFailure(synced, HostOp::WriteOut);
        }
    }
    return Outcome::ok();
}

void Dos::Impl::discardCopy(OpenFile& file) {
    if (!file.copy || file.copy->placed || file.copy->temporaryName.empty()) {
        return;
    }
    CopyPlacement& copy = *file.copy;
    if (host::unlinkAt(copy.folder.get(), copy.temporaryName.c_str()) == 0) {
        folders.removed(FolderKey{copy.folderDevice, copy.folderInode}, copy.folderHost,
                        copy.temporaryName);
    }
    copy.temporaryName.clear();
}

bool Dos::Impl::kernelMayCopy() const {
    return !host.room && !faults.plans(Function::Read) && !faults.plans(Function::Write) &&
           !host.faults.plans(HostFault::Call::ReadAhead) &&
           !host.faults.plans(HostFault::Call::WriteOut);
}

Outcome Dos::Impl::copyInKernel(Handle sourceHandle, Handle destinationHandle,
                                std::uint64_t& moved) {
    OpenFile* source = handles.find(sourceHandle);
    OpenFile* destination = handles.find(destinationHandle);
    if (source == nullptr || destination == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    if (source->access == 1 || destination->access == 0) {
        return Outcome::fail(err::kAccessDenied);
    }
    if (!kernelMayCopy() ||
        (source->device == destination->device && source->inode == destination->inode)) {
        return Outcome::ok();
    }
    // Every handle's bytes reach the files before the kernel reads or writes them; what the
    // destination could not write out stays for its own next write to meet.
    writeOutAll();
    if (destination->stream.pending()) {
        return Outcome::ok();
    }
    dropOthersReadAhead(*destination);
    moved = destination->stream.copyFrom(destination->fd.get(), source->stream, source->fd.get(),
                                         kKernelPiece);
    if (moved > 0) {
        destination->writtenSinceStamp = true;
        destination->bytesWritten += moved;
    }
    return Outcome::ok();
}

Outcome Dos::Impl::moveByRename(std::string_view sourcePath, std::string_view destinationPath,
                                bool& moved) {
    // Every case the rename is not for answers "not moved", and the copy then gives its own
    // results: a source it may not delete, a destination it may not take or replace, another
    // file system, a rename the host refuses.
    Located source;
    if (locateFile(sourcePath, source)) {
        return Outcome::ok();
    }
    Located target;
    if (locateNewName(destinationPath, target)) {
        return Outcome::ok();
    }
    if (!source.info.ownerMayWrite() || handles.holds(source.info.device, source.info.inode) ||
        target.folderInfo.device != source.info.device) {
        return Outcome::ok();
    }
    const std::string sourceName(source.folder->hostNames[*source.entry]);
    // The moved file keeps its host name where its DOS name is the one asked for, as a copy
    // of it would.
    const bool sameDosName = source.components.back() == target.components.back();
    const Placement place = placeFile(target, sameDosName ? &sourceName : nullptr);
    std::string targetName =
        place.target ? std::string(target.folder->hostNames[*place.target]) : place.newHostName;
    const bool replaces = place.target.has_value();

    int error = 0;
    host::FileDescriptor from = host::openFolder(source.folderHost, error);
    host::FileDescriptor to = host::openFolder(target.folderHost, error);
    if (!from.valid() || !to.valid()) {
        return Outcome::ok();
    }
    // Still the very file located, and a name that may still be replaced, looked at through
    // the folders the rename works in.
    host::FileInfo now;
    if (host::statAt(from.get(), sourceName.c_str(), now) != 0 ||
        now.device != source.info.device || now.inode != source.info.inode || !mayReplace(now)) {
        return Outcome::ok();
    }
    if (replaces) {
        host::FileInfo there;
        if (host::statAt(to.get(), targetName.c_str(), there) != 0 || !mayReplace(there) ||
            (there.device == now.device && there.inode == now.inode) ||
            plantedByAnother(to.get(), target.folderInfo, targetName.c_str())) {
            return Outcome::ok();
        }
    }
    const FolderKey sourceKey = source.folderKey();
    const FolderKey targetKey = target.folderKey();
    folders.watch(sourceKey, source.folderHost);
    folders.watch(targetKey, target.folderHost);
    int e = host.faults.next(HostFault::Call::Rename);
    if (e == 0) {
        e = host::renameBetween(from.get(), sourceName.c_str(), to.get(), targetName.c_str(),
                                replaces);
    }
    if (e == EEXIST) {
        return Outcome::fail(err::kFileExists);
    }
    if (e != 0) {
        return Outcome::ok();
    }
    source.folder.reset();  // the tables are changed in place while no one else holds them
    target.folder.reset();
    folders.removed(sourceKey, source.folderHost, sourceName);
    folders.added(targetKey, target.folderHost, targetName);
    moved = true;
    // The new name is on the disk before the old one goes from it: after a power cut the file
    // is at one of its names. The rename is done whatever a sync answers.
    host::syncAll(to.get());
    if (!(sourceKey == targetKey)) {
        host::syncAll(from.get());
    }
    return Outcome::ok();
}

Status Dos::copyInKernel(Handle source, Handle destination, std::uint64_t& moved) {
    moved = 0;
    const Status status = impl_->request(Function::KernelCopy, [&](const std::optional<Fault>&) {
        return impl_->copyInKernel(source, destination, moved);
    });
    if (status.carry) {
        moved = 0;
    } else if (moved > 0 && impl_->transferObserver != nullptr) {
        if (const OpenFile* file = impl_->handles.find(destination)) {
            impl_->transferObserver->onWrite(destination, file->bytesWritten);
        }
    }
    return status;
}

Status Dos::moveFile(std::string_view source, std::string_view destination, bool& moved) {
    moved = false;
    return impl_->request(Function::MoveFile, [&](const std::optional<Fault>&) {
        return impl_->moveByRename(source, destination, moved);
    });
}

bool Dos::stopRequested() const {
    const std::int64_t now = host::coarseMonotonicNs();
    if (now < impl_->nextStopLook) {
        return false;
    }
    impl_->nextStopLook = now + Impl::kStopLookInterval;
    return host::interruptPending() ||
           (impl_->transferObserver != nullptr && impl_->transferObserver->stopRequested());
}

Status Dos::createCopy(std::string_view destination, Handle source, bool keepOwner) {
    return impl_->request(Function::CreateCopy, [&](const std::optional<Fault>&) {
        return impl_->createCopyFile(destination, source, keepOwner);
    });
}

Status Dos::placeCopy(Handle handle, bool durable) {
    return impl_->request(Function::PlaceCopy, [&](const std::optional<Fault>&) {
        return impl_->placeCopyFile(handle, durable);
    });
}

}  // namespace dos

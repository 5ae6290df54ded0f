// The requests of copies and moves: a copy's file made and placed (copies.cpp), its bytes
// moved inside the kernel, a Move by rename within one file system, and whether a copy in
// progress is to stop.
#include <cerrno>

#include "dos/dos_impl.h"

namespace dos {

Outcome Dos::Impl::createCopyFile(std::string_view path, Handle sourceHandle, bool keepOwner) {
    const OpenFile* source = nullptr;
    host::FileInfo sourceInfo;
    if (auto refused = files.statOpen(sourceHandle, source, sourceInfo)) {
        return *refused;
    }
    Located located;
    if (auto refused = locateNewName(path, located)) {
        return *refused;
    }
    return files.createCopy(located, *source, sourceInfo, keepOwner);
}

bool Dos::Impl::kernelMayCopy() const {
    return !host.room && !faults.plans(Function::Read) && !faults.plans(Function::Write) &&
           !host.faults.plans(HostFault::Call::ReadAhead) &&
           !host.faults.plans(HostFault::Call::WriteOut);
}

Outcome Dos::Impl::copyInKernel(Handle sourceHandle, Handle destinationHandle,
                                std::uint64_t& moved) {
    OpenFile* source = files.find(sourceHandle);
    OpenFile* destination = files.find(destinationHandle);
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
    files.writeOutAll();
    if (destination->stream.pending()) {
        return Outcome::ok();
    }
    files.dropOthersReadAhead(*destination);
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
    if (!source.info.ownerMayWrite() || files.holds(source.info.device, source.info.inode) ||
        target.folderInfo.device != source.info.device) {
        return Outcome::ok();
    }
    const std::string sourceName(source.folder->hostNames[*source.entry]);
    // The moved file keeps its host name where its DOS name is the one asked for, as a copy
    // of it would.
    const bool sameDosName = source.components.back() == target.components.back();
    const OpenFiles::Placement place = files.place(target, sameDosName ? &sourceName : nullptr);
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
        now.device != source.info.device || now.inode != source.info.inode ||
        !files.mayReplace(now)) {
        return Outcome::ok();
    }
    if (replaces) {
        host::FileInfo there;
        if (host::statAt(to.get(), targetName.c_str(), there) != 0 || !files.mayReplace(there) ||
            (there.device == now.device && there.inode == now.inode) ||
            OpenFiles::plantedByAnother(to.get(), target.folderInfo, targetName.c_str())) {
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
        if (const OpenFile* file = impl_->files.find(destination)) {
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
        return impl_->files.placeCopy(handle, durable);
    });
}

}  // namespace dos

// The file requests: create, open, close, read, write, delete, attributes, a handle's date
// and time, and the identity of two names. DOS's rules (read-only files, open files, kinds)
// are checked here before the host is asked, the same for every user.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "dos/date_time.h"
#include "dos/dos_impl.h"
#include "dos/path.h"

namespace dos {

namespace {

// O_NONBLOCK keeps the open from waiting on a FIFO put under the name, and O_NOCTTY keeps a
// terminal there from becoming the controlling one; openLocated can then turn either away by its
// kind.
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK;

// Opens an existing regular file by host path and checks that it is still the one that was
// located (no swap between the look-up and the open).
host::FileDescriptor openLocated(const Located& located, int flags, int& error) {
    host::FileDescriptor fd = host::openPath(located.hostPath, flags | kOpenFlags, 0, error);
    if (!fd.valid()) {
        return fd;
    }
    // The look goes through the descriptor, not the path, so it describes the very object that was
    // opened. Device and inode together tell one host file from another; a swapped file is
    // answered as EACCES, like a refusal by the host.
    host::FileInfo now;
    if (host::statFd(fd.get(), now) != 0 || !now.isRegular() || now.device != located.info.device ||
        now.inode != located.info.inode) {
        error = EACCES;
        return host::FileDescriptor{};
    }
    return fd;
}

// Size and both times are part of the identity, so a file written to since it was taken compares
// as different although its device and inode are the same. deleteOne relies on this.
FileIdentity identityOf(const host::FileInfo& info) {
    return {static_cast<std::uint64_t>(info.device), static_cast<std::uint64_t>(info.inode),
            info.size, info.modified, info.changed};
}

}  // namespace

// An existing file is opened, checked and only then truncated; a new one is made exclusively. Both
// ways end in one files.enter with read and write access. A name that appears between the look and
// the open sends the loop round once more, so there are at most two passes.
Outcome Dos::Impl::createFile(std::string_view path, std::uint8_t attributes) {
    Located located;
    if (auto refused = locateNewName(path, located)) {
        return *refused;
    }
    // Nothing is truncated or made when no handle would be left to hand it out.
    if (files.full()) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    // This refers into located.components, so located must keep them until files.enter has been
    // called; resetting located.folder further down leaves them alone.
    const std::string& name = located.components.back();

    host::FileDescriptor fd;
    host::FileInfo info;
    std::string hostName;
    int error = 0;
    for (bool lookedAgain = false;; lookedAgain = true) {
        const OpenFiles::Placement place = files.place(located);
        if (place.target) {
            hostName = std::string(located.folder->hostNames[*place.target]);
            std::string hostPath = joinHost(located.folderHost, hostName);
            if (!files.mayReplace(located, hostPath, info)) {
                return Outcome::fail(err::kAccessDenied);
            }
            // The copy carries the target's own path and the info mayReplace was given to look at,
            // because openLocated compares the opened file with exactly these two fields.
            Located exact = located;
            exact.hostPath = hostPath;
            exact.info = info;
            // Opened without O_TRUNC on purpose: the contents may go only once openLocated has
            // confirmed the file, or a file swapped in under the name would be emptied before the
            // check.
            fd = openLocated(exact, O_RDWR, error);
            if (!fd.valid()) {
                return Outcome::from(mapHostError(error, HostOp::Create, true));
            }
            if (int e = host::truncateFd(fd.get()); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Create, true));
            }
            break;
        }
        // A new file: the lent host name, or NAME in upper case as DOS stores it, in the
        // host's UTF-8.
        hostName = place.newHostName;
        std::string hostPath = joinHost(located.folderHost, hostName);
        // The key is taken while located still holds its folder. The order is the same as in
        // deleteOne: watch the folder, change it on the host, then tell the table of the change.
        const FolderKey key = located.folderKey();
        folders.watch(key, located.folderHost);
        // O_EXCL makes the host itself refuse a name that exists, so a file another program has
        // just made comes back as EEXIST instead of being opened as if it were new. The process's
        // umask still narrows 0666.
        fd = host::openPath(hostPath, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666, error);
        if (fd.valid()) {
            located.folder.reset();  // the table is changed in place while no one else holds it
            folders.added(key, located.folderHost, hostName);
            if (int e = host::statFd(fd.get(), info); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Create, true));
            }
            break;
        }
        // EEXIST alone is worth another look; any other error would not be cured by reading the
        // folder again.
        if (error != EEXIST) {
            return Outcome::from(mapHostError(error, HostOp::Create, true));
        }
        // The folder holds the name after all: made by another program in the same instant
        // as a change of the layer's own. Look again in the folder read anew.
        if (lookedAgain) {
            return Outcome::fail(err::kAccessDenied);
        }
        // When the new look finds the name, the next pass gets a place.target and goes the way of
        // an existing file, with mayReplace and the identity check, instead of trying to make it
        // again.
        const Folders::LookedAgain looked = folders.lookAgain(located);
        if (looked.failure) {
            return Outcome::from(*looked.failure);
        }
        if (!looked.read) {
            return Outcome::fail(err::kAccessDenied);
        }
    }
    // The mode changes after the open, so this handle can still write to the file it created as
    // read-only: the host checks permission at the open, not at each write. The mask clears the
    // three write bits and keeps the rest: 0644 becomes 0444, 0755 becomes 0555.
    if (attributes & attr::kReadOnly) {
        host::changeModeFd(fd.get(), info.mode & 07555);
    }
    // For a replaced file, info was taken before the truncation, so the contents are stated
    // separately as empty and not derived from it.
    return files.enter(std::move(fd), 2, info, name, std::move(hostName),
                       OpenFiles::Contents::empty(files.copiesHoles()));
}

Status Dos::create(std::string_view path, std::uint8_t attributes) {
    return impl_->request(Function::Create, [&](const std::optional<Fault>&) {
        return impl_->createFile(path, attributes);
    });
}

// Gives nullopt when the name is an existing file, and otherwise the refusal to return. Callers
// dereference located.entry and located.folder straight after it, so they must return on a refusal
// first.
std::optional<Outcome> Dos::Impl::locateFile(std::string_view text, Located& out) {
    if (auto failure = locate(text, Purpose::File, out)) {
        return Outcome::from(*failure);
    }
    // A name that exists on the host but is invisible to DOS gets the same answer as one that is
    // missing, so the program cannot tell them apart.
    if (out.kind == Kind::Missing || out.kind == Kind::Invisible) {
        return Outcome::fail(err::kFileNotFound);
    }
    if (out.kind == Kind::Directory) {
        return Outcome::fail(err::kAccessDenied);
    }
    return std::nullopt;
}

// Unlike locateFile this does not judge what the name stands for: whether it exists, and may be
// replaced, is settled in createFile.
std::optional<Outcome> Dos::Impl::locateNewName(std::string_view text, Located& out) {
    if (auto failure = locate(text, Purpose::NewName, out)) {
        // A name DOS cannot hold cannot be given: the path is refused.
        if (failure->kind == HostFailure::Kind::DosError && failure->code == err::kFileNotFound) {
            return Outcome::fail(err::kPathNotFound);
        }
        return Outcome::from(*failure);
    }
    return std::nullopt;
}

Outcome Dos::Impl::openFile(std::string_view path, std::uint8_t mode) {
    // Only the low three bits choose the access: 0 reads, 1 writes, 2 does both, and 3 to 7 are
    // refused. Mode 42h gives 2 and opens for both; 43h gives 3 and fails. The higher bits are not
    // looked at here.
    std::uint8_t access = mode & 0x07;
    if (access > 2) {
        return Outcome::fail(err::kInvalidAccessCode);
    }
    Located located;
    if (auto refused = locateFile(path, located)) {
        return *refused;
    }
    // Decided from the file's mode and not left to the open, because the host lets a privileged
    // user such as root open a read-only file for writing.
    if (access != 0 && !located.info.ownerMayWrite()) {
        return Outcome::fail(err::kAccessDenied);
    }
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    int error = 0;
    host::FileDescriptor fd = openLocated(located, flags, error);
    if (!fd.valid()) {
        return Outcome::from(
            mapHostError(error, access == 0 ? HostOp::Other : HostOp::Write, true));
    }
    return files.enter(std::move(fd), access, located.info, located.components.back(),
                       std::string(located.folder->hostNames[*located.entry]),
                       OpenFiles::Contents::of(located.info));
}

Status Dos::open(std::string_view path, std::uint8_t mode) {
    const Status status = impl_->request(Function::Open, [&](const std::optional<Fault>&) {
        // Must come before the look-up: the size in located.info is the host's, and bytes still
        // gathered under another handle would be missing from it.
        impl_->files.writeOutAll();
        return impl_->openFile(path, mode);
    });
    // The observer is called after the request is over, and only for a successful open with access
    // 0. With carry clear, AX is the new handle.
    if (impl_->transferObserver != nullptr && !status.carry && (mode & 0x07) == 0) {
        // The handle was just added, so it is there; its entry holds the name and the size.
        if (const OpenFile* file = impl_->files.find(status.ax)) {
            impl_->transferObserver->onOpenForReading(status.ax, file->dosName, file->size);
        }
    }
    return status;
}

Status Dos::close(Handle handle) {
    return impl_->request(Function::Close,
                          [&](const std::optional<Fault>&) { return impl_->files.close(handle); });
}

Status Dos::commitFile(Handle handle) {
    return impl_->request(Function::Commit,
                          [&](const std::optional<Fault>&) { return impl_->files.commit(handle); });
}

Status Dos::fileIdentity(Handle handle, FileIdentity& identity) {
    return impl_->request(std::nullopt, [&](const std::optional<Fault>&) {
        // Size and modified time belong to the identity. Bytes written out after it was taken
        // would change both, and a later deleteFile with this identity would take the file for
        // another one.
        impl_->files.writeOutAll();
        const OpenFile* file = nullptr;
        host::FileInfo info;
        if (auto failure = impl_->files.statOpen(handle, file, info)) {
            return *failure;
        }
        identity = identityOf(info);
        return Outcome::ok();
    });
}

Status Dos::read(Handle handle, std::span<std::uint8_t> buffer) {
    return impl_->request(Function::Read, [&](const std::optional<Fault>&) {
        OpenFile* file = impl_->files.find(handle);
        if (file == nullptr) {
            return Outcome::fail(err::kInvalidHandle);
        }
        if (file->access == 1) {
            return Outcome::fail(err::kAccessDenied);
        }
        // Bytes gathered under other handles must reach the host first, or this read would miss
        // them. The stream writes out its own gathered bytes itself, and write drops this handle's
        // read-ahead when another handle changes the file.
        if (file->shared) {
            impl_->files.writeOutOthers(*file);
        }
        // The count is returned in the 16-bit AX, so one request gives at most 65535 bytes: a
        // buffer of 65536 is filled except for its last byte.
        std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
        FileStream::Result got =
            file->stream.read(file->fd.get(), buffer.first(count), impl_->host);
        // The stream sets an error only when it gave no bytes, so no data is lost by failing here.
        // An error with atWriteOut belongs to bytes acknowledged by an earlier write, not to the
        // reading. At the end of the file there is no error and AX is 0.
        if (got.error != 0) {
            if (got.atWriteOut) {
                return writeOutFailure(got.error);
            }
            return Outcome::from(mapHostError(got.error, HostOp::Read, true));
        }
        return Outcome::ok(static_cast<std::uint16_t>(got.count));
    });
}

Status Dos::write(Handle handle, std::span<const std::uint8_t> buffer) {
    // Carried out of the lambda because the observer is told the handle's running total after the
    // request has ended.
    std::uint64_t bytesSoFar = 0;
    const Status status =
        impl_->request(Function::Write, [&](const std::optional<Fault>& shortWrite) {
            OpenFile* file = impl_->files.find(handle);
            if (file == nullptr) {
                return Outcome::fail(err::kInvalidHandle);
            }
            if (file->access == 0) {
                return Outcome::fail(err::kAccessDenied);
            }
            std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
            // A planned fault shortens the request before the stream sees it: with 512 bytes asked
            // and bytesStored at 100, only 100 are written and AX returns 100.
            if (shortWrite) {
                count = std::min<std::size_t>(count, shortWrite->bytesStored);
            }
            if (count == 0) {
                return Outcome::ok(0);
            }
            // The other handles' older bytes go out first, so that they cannot land on top of this
            // write later. Their read-ahead is dropped because it may hold the bytes about to be
            // replaced.
            if (file->shared) {
                impl_->files.writeOutOthers(*file);
                impl_->files.dropOthersReadAhead(*file);
            }
            FileStream::Result put =
                file->stream.write(file->fd.get(), buffer.first(count), impl_->host);
            // Here the stream took nothing of this request, so the totals and the stamp flag stay
            // as they were.
            if (put.atWriteOut) {
                return writeOutFailure(put.error);
            }
            const std::size_t stored = put.count;
            if (stored > 0) {
                file->writtenSinceStamp = true;
            }
            file->bytesWritten += stored;
            bytesSoFar = file->bytesWritten;
            // A full disk is no DOS error but a short count with carry clear: 1000 bytes asked and
            // 300 stored gives AX 300, and none stored gives AX 0. Another host error fails the
            // request only if nothing was stored; otherwise the bytes stored are reported.
            if (put.error != 0) {
                HostFailure failure = mapHostError(put.error, HostOp::Write, true);
                if (failure.kind != HostFailure::Kind::DiskFull && stored == 0) {
                    return Outcome::from(failure);
                }
            }
            return Outcome::ok(static_cast<std::uint16_t>(stored));
        });
    if (impl_->transferObserver != nullptr && !status.carry && status.ax > 0) {
        impl_->transferObserver->onWrite(handle, bytesSoFar);
    }
    return status;
}

Status Dos::seek(Handle handle, std::uint8_t origin, std::int64_t offset, std::uint64_t& position) {
    return impl_->request(Function::Seek, [&](const std::optional<Fault>&) {
        OpenFile* file = impl_->files.find(handle);
        if (file == nullptr) {
            return Outcome::fail(err::kInvalidHandle);
        }
        if (origin > 2) {
            return Outcome::fail(err::kInvalidFunction);
        }
        // Origin 0 counts from the start, 1 from the position and 2 from the end.
        std::uint64_t base = origin == 1 ? file->stream.position() : 0;
        if (origin == 2) {
            // The end as the handle sees it: every handle's bytes, the host's and its own.
            if (file->shared) {
                impl_->files.writeOutOthers(*file);
            }
            host::FileInfo info;
            if (int e = host::statFd(file->fd.get(), info); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Other, true));
            }
            // The handle's own gathered bytes count without being written out: with 1000 bytes on
            // the host and a pending end of 1500, the end is 1500. pendingEnd is 0 when nothing is
            // gathered, and the host's size then wins.
            base = std::max(info.size, file->stream.pendingEnd());
        }
        // The host's offsets are signed: a position before the start or past the largest
        // one is refused.
        constexpr auto kLargest = static_cast<std::uint64_t>(INT64_MAX);
        // Negating INT64_MIN directly would overflow, so one is added before the negation and
        // given back as unsigned: -1 becomes 0 + 1 = 1, and INT64_MIN becomes 2^63.
        const auto distance =
            offset < 0 ? static_cast<std::uint64_t>(-(offset + 1)) + 1 : std::uint64_t(offset);
        // Both limits are compared before any arithmetic, so nothing wraps. From base 10, an
        // offset of -10 gives 0 and -11 is refused. Testing base against kLargest first keeps the
        // subtraction after it from going below zero.
        if (offset < 0 ? distance > base : base > kLargest || distance > kLargest - base) {
            return Outcome::fail(err::kInvalidFunction);
        }
        // Set only on success. AX carries just the low 16 bits: position 12345h returns 2345h, and
        // the caller takes the whole value from here. A position past the end is allowed.
        position = offset < 0 ? base - distance : base + distance;
        file->stream.seek(position);
        return Outcome::ok(static_cast<std::uint16_t>(position & 0xFFFF));
    });
}

// With expected null the file is deleted whatever its identity. Otherwise a mismatch is a success
// that leaves deleted false, so a caller must look at deleted and not only at the status.
Outcome Dos::Impl::deleteOne(std::string_view path, const FileIdentity* expected, bool& deleted) {
    deleted = false;
    Located located;
    if (auto refused = locateFile(path, located)) {
        return *refused;
    }
    // Done before the file is looked at below, so that its size and times include all gathered
    // bytes, as they did when fileIdentity took the expected identity.
    files.writeOutAll();
    // The entry is looked at and removed through its folder, opened once: whatever another
    // program puts under the name after the look is not what is removed, unless it does so
    // between the two calls on the folder.
    int error = 0;
    host::FileDescriptor folderFd = host::openFolder(located.folderHost, error);
    if (!folderFd.valid()) {
        return Outcome::from(mapHostError(error, HostOp::Delete, false));
    }
    // Points into the folder's table, so it is good only while located.folder is held. It is used
    // as a C string, which needs the table's names to end in a zero byte.
    const char* hostName = located.folder->hostNames[*located.entry].data();
    host::FileInfo folderNow;
    host::FileInfo now;
    // A folder replaced or moved away since the look-up no longer matches by device and inode, and
    // the file counts as not found instead of being sought in the wrong folder.
    if (host::statFd(folderFd.get(), folderNow) != 0 ||
        folderNow.device != located.folderInfo.device ||
        folderNow.inode != located.folderInfo.inode ||
        host::statAt(folderFd.get(), hostName, now) != 0) {
        return Outcome::fail(err::kFileNotFound);
    }
    // Comes before the kind and read-only checks, so a name now taken by a directory or a
    // read-only file is still answered as "not the expected one" and not as an error.
    if (expected != nullptr && identityOf(now) != *expected) {
        return Outcome::ok();  // another file, or the file written to since: it stays
    }
    if (kindOf(now) != Kind::File) {
        return Outcome::fail(err::kAccessDenied);
    }
    // The host would not refuse this by itself: on POSIX systems removing a name needs write
    // permission on the folder, not on the file.
    if (!now.ownerMayWrite()) {
        return Outcome::fail(err::kAccessDenied);
    }
    const FolderKey key = located.folderKey();
    folders.watch(key, located.folderHost);
    if (int e = host::unlinkAt(folderFd.get(), hostName); e != 0) {
        return Outcome::from(mapHostError(e, HostOp::Delete, true));
    }
    // Copied before the reset below, which may free the table hostName points into.
    const std::string removed(hostName);
    located.folder.reset();  // the table is changed in place while no one else holds it
    folders.removed(key, located.folderHost, removed);
    deleted = true;
    return Outcome::ok();
}

Status Dos::deleteFile(std::string_view path) {
    return impl_->request(Function::Delete, [&](const std::optional<Fault>&) {
        bool deleted = false;
        return impl_->deleteOne(path, nullptr, deleted);
    });
}

Status Dos::deleteFile(std::string_view path, const FileIdentity& expected, bool& deleted) {
    // Set here as well as in deleteOne, so the caller gets a definite value even if the request
    // ends without running the lambda.
    deleted = false;
    return impl_->request(Function::Delete, [&](const std::optional<Fault>&) {
        return impl_->deleteOne(path, &expected, deleted);
    });
}

Status Dos::getAttributes(std::string_view path, std::uint8_t& attributes) const {
    return impl_->request(Function::GetAttributes, [&](const std::optional<Fault>&) {
        impl_->files.writeOutAll();
        Located located;
        DosPath parsed;
        // The root has no entry in a parent folder whose attributes could be read, so it is
        // recognised from the path. A path without components that is not absolute, such as a bare
        // drive, means the current directory and does not count as the root.
        bool root = parsePath(path, parsed) == PathError::None && parsed.absolute &&
                    parsed.components.empty();
        if (auto failure =
                impl_->locate(path, root ? Purpose::Directory : Purpose::File, located)) {
            return Outcome::from(*failure);
        }
        if (located.kind == Kind::Missing || located.kind == Kind::Invisible) {
            return Outcome::fail(err::kFileNotFound);
        }
        attributes = root ? attr::kDirectory
                          : attributesOf(located.folder->hostNames[*located.entry], located.info);
        return Outcome::ok(attributes);
    });
}

Status Dos::getFileTime(Handle handle, DateTime& stamp) {
    return impl_->request(Function::FileTime, [&](const std::optional<Fault>&) {
        // Writing bytes out moves the file's modified time, so they go out before the time is
        // read.
        impl_->files.writeOutAll();
        const OpenFile* file = nullptr;
        host::FileInfo info;
        if (auto failure = impl_->files.statOpen(handle, file, info)) {
            return *failure;
        }
        stamp = packLocalTime(info.modified);
        // A DOS stamp counts seconds in steps of two and has no fraction. The host's full time is
        // kept beside it so that setFileTime can restore what the stamp cannot hold.
        impl_->lastStampRead = std::make_pair(stamp, info.modified);
        return Outcome::ok();
    });
}

Status Dos::setFileTime(Handle handle, DateTime stamp) {
    return impl_->request(Function::FileTime, [&](const std::optional<Fault>&) {
        OpenFile* file = impl_->files.find(handle);
        if (file == nullptr) {
            return Outcome::fail(err::kInvalidHandle);
        }
        timespec when = unpackLocalTime(stamp);
        const auto& last = impl_->lastStampRead;
        // The pair is compared by stamp alone, not by handle. A program that copies a file by
        // reading the source's stamp and setting it on the target thus gives the target the
        // source's exact time. Only the last stamp read is remembered.
        if (last && last->first.date == stamp.date && last->first.time == stamp.time) {
            when = last->second;
        }
        if (int e = host::setModifiedTime(file->fd.get(), when); e != 0) {
            return Outcome::from(mapHostError(e, HostOp::Write, true));
        }
        // Bytes not written out yet move the time again when they go out: the commit
        // and the close put it back after them.
        file->stampSet = when;
        // With nothing pending the time just set stands, and nothing has to be put back until a
        // later write raises the flag again.
        file->writtenSinceStamp = file->stream.pending();
        return Outcome::ok();
    });
}

Status Dos::sameFile(std::string_view a, std::string_view b, bool& same) const {
    return impl_->request(std::nullopt, [&](const std::optional<Fault>&) {
        Located first;
        Located second;
        // The pairs hold pointers, so locate fills first and second themselves. A failure on a is
        // returned before b is looked at, and same is then left untouched.
        for (auto [text, located] : {std::pair{a, &first}, std::pair{b, &second}}) {
            if (auto failure = impl_->locate(text, Purpose::File, *located)) {
                return Outcome::from(*failure);
            }
            if (located->kind != Kind::File && located->kind != Kind::Directory) {
                return Outcome::fail(err::kFileNotFound);
            }
        }
        // Compared by host identity and not by spelling, so two paths to one file match, hard
        // links included.
        same = first.info.device == second.info.device && first.info.inode == second.info.inode;
        return Outcome::ok();
    });
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view path) const {
    // This does not go through request, so it catches exceptions itself; every failure comes out
    // as nullopt, without a reason.
    try {
        Located located;
        DosPath parsed;
        // A path with no components or with a trailing separator can only mean a folder. Unlike in
        // getAttributes it need not be absolute, so a bare drive gives its current directory.
        bool folder = parsePath(path, parsed) == PathError::None &&
                      (parsed.components.empty() || parsed.trailingSeparator);
        // locate returns a failure when there is one, so a true condition here means the name was
        // not resolved.
        if (impl_->locate(path, folder ? Purpose::Directory : Purpose::File, located)) {
            return std::nullopt;
        }
        if (located.kind != Kind::File && located.kind != Kind::Directory) {
            return std::nullopt;
        }
        return std::filesystem::path(located.hostPath);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace dos

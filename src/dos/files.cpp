// The file requests: create, open, close, read, write, delete, attributes, a handle's date
// and time, and the identity of two names. DOS's rules (read-only files, open files, kinds)
// are checked here before the host is asked, the same for every user.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "dos/date_time.h"
#include "dos/dos_impl.h"
#include "dos/names.h"
#include "dos/path.h"

namespace dos {

namespace {

constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK;

// Opens an existing regular file by host path and checks that it is still the one that was
// located (no swap between the look-up and the open).
host::FileDescriptor openLocated(const Located& located, int flags, int& error) {
    host::FileDescriptor fd = host::openPath(located.hostPath, flags | kOpenFlags, 0, error);
    if (!fd.valid()) {
        return fd;
    }
    host::FileInfo now;
    if (host::statFd(fd.get(), now) != 0 || !now.isRegular() || now.device != located.info.device ||
        now.inode != located.info.inode) {
        error = EACCES;
        return host::FileDescriptor{};
    }
    return fd;
}

}  // namespace

Outcome Dos::Impl::createFile(std::string_view path, std::uint8_t attributes) {
    Located located;
    if (auto failure = locate(path, Purpose::File, located)) {
        // A name DOS cannot hold cannot be created: the path is refused.
        if (failure->kind == HostFailure::Kind::DosError && failure->code == err::kFileNotFound) {
            return Outcome::fail(err::kPathNotFound);
        }
        return Outcome::from(*failure);
    }
    // Nothing is truncated or made when no handle would be left to hand it out.
    if (handles.full()) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    const FolderTable& folder = *located.folder;
    const std::string& name = located.components.back();

    // 1. A file whose own host name is NAME ignoring case (of several, the one whose DOS name
    // is NAME).
    std::optional<std::size_t> target;
    for (std::size_t i = 0; i < folder.hostNames.size(); ++i) {
        if (!equalIgnoringCase(folder.hostNames[i], name)) {
            continue;
        }
        if (!target || equalIgnoringCase(folder.dosNames[i], name)) {
            target = i;
        }
        if (equalIgnoringCase(folder.dosNames[i], name)) {
            break;
        }
    }
    std::string newHostName;
    if (!target) {
        // 2. A file open for reading under NAME lends its host name: a copy of
        // "My Report.docx" makes or replaces "My Report.docx", whatever its alias here.
        if (const OpenFile* source = handles.openForReading(name)) {
            if (auto existing = folder.findHostName(source->hostName)) {
                target = existing;
            } else {
                newHostName = source->hostName;
            }
        }
    }
    // 3. The file named NAME, by its own name or alias; else a new file NAME.
    if (!target && newHostName.empty()) {
        target = located.entry;
        if (!target) {
            newHostName = name;
        }
    }

    host::FileDescriptor fd;
    host::FileInfo info;
    std::string hostName;
    int error = 0;
    if (target) {
        hostName = std::string(folder.hostNames[*target]);
        std::string hostPath = joinHost(located.folderHost, hostName);
        if (host::statPath(hostPath, info) != 0) {
            return Outcome::fail(err::kAccessDenied);
        }
        Kind kind = kindOf(info);
        if (kind != Kind::File) {
            return Outcome::fail(err::kAccessDenied);
        }
        if (!info.ownerMayWrite()) {
            return Outcome::fail(err::kAccessDenied);
        }
        if (handles.holds(info.device, info.inode)) {
            return Outcome::fail(err::kAccessDenied);
        }
        Located exact = located;
        exact.hostPath = hostPath;
        exact.info = info;
        fd = openLocated(exact, O_RDWR, error);
        if (!fd.valid()) {
            return Outcome::from(mapHostError(error, HostOp::Create, true));
        }
        if (int e = host::truncateFd(fd.get()); e != 0) {
            return Outcome::from(mapHostError(e, HostOp::Create, true));
        }
    } else {
        // A new file: the lent host name, or NAME in upper case as DOS stores it.
        hostName = newHostName;
        std::string hostPath = joinHost(located.folderHost, hostName);
        fd = host::openPath(hostPath, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666, error);
        if (!fd.valid()) {
            if (error == EEXIST) {
                return Outcome::fail(err::kAccessDenied);
            }
            return Outcome::from(mapHostError(error, HostOp::Create, true));
        }
        cache.invalidate(FolderKey{located.folderInfo.device, located.folderInfo.inode});
        if (int e = host::statFd(fd.get(), info); e != 0) {
            return Outcome::from(mapHostError(e, HostOp::Create, true));
        }
    }
    if (attributes & attr::kReadOnly) {
        host::changeModeFd(fd.get(), info.mode & 07555);
    }
    OpenFile file;
    file.fd = std::move(fd);
    file.access = 2;
    file.device = info.device;
    file.inode = info.inode;
    file.dosName = name;
    file.hostName = hostName;
    auto handle = handles.add(std::move(file));
    if (!handle) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    return Outcome::ok(*handle);
}

Status Dos::create(std::string_view path, std::uint8_t attributes) {
    return guarded([&] {
        return impl_->perform(Function::Create, [&](const std::optional<Fault>&) {
            return impl_->createFile(path, attributes);
        });
    });
}

Outcome Dos::Impl::openFile(std::string_view path, std::uint8_t mode) {
    std::uint8_t access = mode & 0x07;
    if (access > 2) {
        return Outcome::fail(err::kInvalidAccessCode);
    }
    Located located;
    if (auto failure = locate(path, Purpose::File, located)) {
        return Outcome::from(*failure);
    }
    if (located.kind == Kind::Missing || located.kind == Kind::Invisible) {
        return Outcome::fail(err::kFileNotFound);
    }
    if (located.kind == Kind::Directory) {
        return Outcome::fail(err::kAccessDenied);
    }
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
    OpenFile file;
    file.fd = std::move(fd);
    file.access = access;
    file.device = located.info.device;
    file.inode = located.info.inode;
    file.dosName = located.components.back();
    file.hostName = std::string(located.folder->hostNames[*located.entry]);
    file.size = located.info.size;
    auto handle = handles.add(std::move(file));
    if (!handle) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    return Outcome::ok(*handle);
}

Status Dos::open(std::string_view path, std::uint8_t mode) {
    const Status status = guarded([&] {
        return impl_->perform(Function::Open, [&](const std::optional<Fault>&) {
            return impl_->openFile(path, mode);
        });
    });
    if (impl_->transferObserver != nullptr && !status.carry && (mode & 0x07) == 0) {
        // The handle was just added, so it is there; its entry holds the name and the size.
        if (const OpenFile* file = impl_->handles.find(status.ax)) {
            impl_->transferObserver->onOpenForReading(status.ax, file->dosName, file->size);
        }
    }
    return status;
}

Status Dos::close(Handle handle) {
    return guarded([&] {
        return impl_->perform(Function::Close, [&](const std::optional<Fault>&) {
            std::optional<OpenFile> file = impl_->handles.remove(handle);
            if (!file) {
                return Outcome::fail(err::kInvalidHandle);
            }
            // The time set by 5701h stands, whatever was written after it.
            if (file->stampSet && file->writtenSinceStamp) {
                host::setModifiedTime(file->fd.get(), *file->stampSet);
            }
            if (int e = file->fd.close(); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Write, true));
            }
            return Outcome::ok();
        });
    });
}

Status Dos::read(Handle handle, std::span<std::uint8_t> buffer) {
    return guarded([&] {
        return impl_->perform(Function::Read, [&](const std::optional<Fault>&) {
            OpenFile* file = impl_->handles.find(handle);
            if (file == nullptr) {
                return Outcome::fail(err::kInvalidHandle);
            }
            if (file->access == 1) {
                return Outcome::fail(err::kAccessDenied);
            }
            std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
            std::size_t got = 0;
            // A regular file gives all it has; short reads only at the end.
            while (got < count) {
                long n = host::readSome(file->fd.get(), buffer.data() + got, count - got);
                if (n < 0) {
                    if (got > 0) {
                        break;
                    }
                    return Outcome::from(mapHostError(static_cast<int>(-n), HostOp::Read, true));
                }
                if (n == 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            return Outcome::ok(static_cast<std::uint16_t>(got));
        });
    });
}

Status Dos::write(Handle handle, std::span<const std::uint8_t> buffer) {
    std::uint64_t bytesSoFar = 0;
    const Status status = guarded([&] {
        return impl_->perform(Function::Write, [&](const std::optional<Fault>& shortWrite) {
            OpenFile* file = impl_->handles.find(handle);
            if (file == nullptr) {
                return Outcome::fail(err::kInvalidHandle);
            }
            if (file->access == 0) {
                return Outcome::fail(err::kAccessDenied);
            }
            std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
            if (shortWrite) {
                count = std::min<std::size_t>(count, shortWrite->bytesStored);
            }
            if (count == 0) {
                return Outcome::ok(0);
            }
            int error = 0;
            std::size_t stored = host::writeAll(file->fd.get(), buffer.data(), count, error);
            if (stored > 0) {
                file->writtenSinceStamp = true;
            }
            file->bytesWritten += stored;
            bytesSoFar = file->bytesWritten;
            if (error != 0) {
                HostFailure failure = mapHostError(error, HostOp::Write, true);
                if (failure.kind != HostFailure::Kind::DiskFull && stored == 0) {
                    return Outcome::from(failure);
                }
            }
            return Outcome::ok(static_cast<std::uint16_t>(stored));
        });
    });
    if (impl_->transferObserver != nullptr && !status.carry && status.ax > 0) {
        impl_->transferObserver->onWrite(handle, bytesSoFar);
    }
    return status;
}

Status Dos::deleteFile(std::string_view path) {
    return guarded([&] {
        return impl_->perform(Function::Delete, [&](const std::optional<Fault>&) {
            Located located;
            if (auto failure = impl_->locate(path, Purpose::File, located)) {
                return Outcome::from(*failure);
            }
            if (located.kind == Kind::Missing || located.kind == Kind::Invisible) {
                return Outcome::fail(err::kFileNotFound);
            }
            if (located.kind == Kind::Directory) {
                return Outcome::fail(err::kAccessDenied);
            }
            if (!located.info.ownerMayWrite()) {
                return Outcome::fail(err::kAccessDenied);
            }
            if (int e = host::unlinkPath(located.hostPath); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Delete, true));
            }
            impl_->cache.invalidate(FolderKey{located.folderInfo.device, located.folderInfo.inode});
            return Outcome::ok();
        });
    });
}

Status Dos::getAttributes(std::string_view path, std::uint8_t& attributes) const {
    return guarded([&] {
        return impl_->perform(Function::GetAttributes, [&](const std::optional<Fault>&) {
            Located located;
            DosPath parsed;
            bool root = parsePath(path, parsed) == PathError::None && parsed.absolute &&
                        parsed.components.empty();
            if (auto failure =
                    impl_->locate(path, root ? Purpose::Directory : Purpose::File, located)) {
                return Outcome::from(*failure);
            }
            if (located.kind == Kind::Missing || located.kind == Kind::Invisible) {
                return Outcome::fail(err::kFileNotFound);
            }
            attributes =
                root ? attr::kDirectory
                     : Impl::attributesOf(located.folder->hostNames[*located.entry], located.info);
            return Outcome::ok(attributes);
        });
    });
}

Status Dos::getFileTime(Handle handle, DateTime& stamp) {
    return guarded([&] {
        return impl_->perform(Function::FileTime, [&](const std::optional<Fault>&) {
            OpenFile* file = impl_->handles.find(handle);
            if (file == nullptr) {
                return Outcome::fail(err::kInvalidHandle);
            }
            host::FileInfo info;
            if (int e = host::statFd(file->fd.get(), info); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Other, true));
            }
            stamp = packLocalTime(info.modified);
            impl_->lastStampRead = std::make_pair(stamp, info.modified);
            return Outcome::ok();
        });
    });
}

Status Dos::setFileTime(Handle handle, DateTime stamp) {
    return guarded([&] {
        return impl_->perform(Function::FileTime, [&](const std::optional<Fault>&) {
            OpenFile* file = impl_->handles.find(handle);
            if (file == nullptr) {
                return Outcome::fail(err::kInvalidHandle);
            }
            timespec when = unpackLocalTime(stamp);
            const auto& last = impl_->lastStampRead;
            if (last && last->first.date == stamp.date && last->first.time == stamp.time) {
                when = last->second;
            }
            if (int e = host::setModifiedTime(file->fd.get(), when); e != 0) {
                return Outcome::from(mapHostError(e, HostOp::Write, true));
            }
            file->stampSet = when;
            file->writtenSinceStamp = false;
            return Outcome::ok();
        });
    });
}

Status Dos::sameFile(std::string_view a, std::string_view b, bool& same) const {
    return guarded([&] {
        return impl_->perform(std::nullopt, [&](const std::optional<Fault>&) {
            Located first;
            Located second;
            for (auto [text, located] : {std::pair{a, &first}, std::pair{b, &second}}) {
                if (auto failure = impl_->locate(text, Purpose::File, *located)) {
                    return Outcome::from(*failure);
                }
                if (located->kind != Kind::File && located->kind != Kind::Directory) {
                    return Outcome::fail(err::kFileNotFound);
                }
            }
            same = first.info.device == second.info.device && first.info.inode == second.info.inode;
            return Outcome::ok();
        });
    });
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view path) const {
    try {
        Located located;
        DosPath parsed;
        bool folder = parsePath(path, parsed) == PathError::None &&
                      (parsed.components.empty() || parsed.trailingSeparator);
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

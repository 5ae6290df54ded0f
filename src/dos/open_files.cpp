// The open files: the one registration of a file given a handle, the close and the commit,
// the write-outs that keep every handle's bytes in request order, and where a create or a
// copy puts its file.
#include "dos/open_files.h"

#include <fcntl.h>

#include "dos/code_page.h"

namespace dos {

Outcome OpenFiles::enter(host::FileDescriptor fd, std::uint8_t access, const host::FileInfo& info,
                         std::string dosName, std::string hostName, const Contents& contents,
                         std::optional<CopyPlacement> copy) {
    OpenFile file;
    file.fd = std::move(fd);
    file.access = access;
    file.device = info.device;
    file.inode = info.inode;
    file.dosName = std::move(dosName);
    file.hostName = std::move(hostName);
    file.size = contents.size;
    file.holes = contents.holes;
    file.stream = FileStream(contents.size, contents.holes, contents.keepHoles);
    if (contents.writesBack) {
        file.stream.startWritingBack();
    }
    file.copy = std::move(copy);
    auto handle = handles_.add(std::move(file));
    if (!handle) {
        return Outcome::fail(err::kTooManyOpenFiles);
    }
    return Outcome::ok(*handle);
}

Outcome OpenFiles::close(Handle handle) {
    std::optional<OpenFile> file = handles_.remove(handle);
    if (!file) {
        return Outcome::fail(err::kInvalidHandle);
    }
    // A copy that never got its name goes, with nothing written out.
    if (file->copy && !file->copy->placed) {
        discardCopy(*file);
        return Outcome::ok();
    }
    bool touched = false;
    int writeOut = file->stream.finish(file->fd.get(), host_, touched);
    // The time set by 5701h stands, whatever was written or written out after it.
    putStampBack(*file, touched);
    int closing = file->fd.close();
    if (writeOut != 0) {
        return writeOutFailure(writeOut);
    }
    if (closing != 0) {
        return Outcome::from(mapHostError(closing, HostOp::WriteOut, true));
    }
    return Outcome::ok();
}

Outcome OpenFiles::commit(Handle handle) {
    OpenFile* file = handles_.find(handle);
    if (file == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    if (int e = file->stream.writeOut(file->fd.get(), host_); e != 0) {
        return writeOutFailure(e);
    }
    // The time set by 5701h stands on the disk with the bytes written before it.
    putStampBack(*file, false);
    if (file->access != 0) {
        if (int e = sync(file->fd.get()); e != 0) {
            return Outcome::from(mapHostError(e, HostOp::WriteOut, true));
        }
    }
    return Outcome::ok();
}

int OpenFiles::sync(int fd) {
    if (int e = host_.faults.next(HostFault::Call::Sync); e != 0) {
        return e;
    }
    return host::syncData(fd);
}

void OpenFiles::putStampBack(OpenFile& file, bool touched) {
    if (file.stampSet && (file.writtenSinceStamp || touched)) {
        host::setModifiedTime(file.fd.get(), *file.stampSet);
        file.writtenSinceStamp = false;
    }
}

void OpenFiles::writeOutPending(OpenFile& file) {
    if (file.stream.pending()) {
        file.stream.writeOut(file.fd.get(), host_);
    }
}

void OpenFiles::writeOutAll() {
    handles_.forEach([&](OpenFile& file) { writeOutPending(file); });
}

void OpenFiles::writeOutOthers(const OpenFile& file) {
    handles_.forEachSharing(file, [&](OpenFile& other) { writeOutPending(other); });
}

void OpenFiles::dropOthersReadAhead(const OpenFile& file) {
    handles_.forEachSharing(file, [](OpenFile& other) { other.stream.dropReadAhead(); });
}

OpenFiles::Placement OpenFiles::place(const Located& located,
                                      const std::string* lentHostName) const {
    const FolderTable& folder = *located.folder;
    const std::string& name = located.components.back();
    Placement place;
    // 1. A file whose own host name is NAME ignoring case (of several, the one whose DOS name
    // is NAME).
    place.target = folder.findOwnName(name);
    if (place.target) {
        return place;
    }
    // 2. A file open for reading under NAME lends its host name: a copy of "My Report.docx"
    // makes or replaces "My Report.docx", whatever its alias here.
    const OpenFile* source = lentHostName != nullptr ? nullptr : handles_.openForReading(name);
    if (source != nullptr) {
        lentHostName = &source->hostName;
    }
    if (lentHostName != nullptr) {
        if (auto existing = folder.findHostName(*lentHostName)) {
            place.target = existing;
        } else {
            place.newHostName = *lentHostName;
        }
        return place;
    }
    // 3. The file named NAME, by its own name or alias; else a new file NAME.
    place.target = located.entry;
    if (!place.target) {
        place.newHostName = oemToHost(name);
    }
    return place;
}

std::optional<Outcome> OpenFiles::statOpen(Handle handle, const OpenFile*& file,
                                           host::FileInfo& info) {
    file = handles_.find(handle);
    if (file == nullptr) {
        return Outcome::fail(err::kInvalidHandle);
    }
    if (int e = host::statFd(file->fd.get(), info); e != 0) {
        return Outcome::from(mapHostError(e, HostOp::Other, true));
    }
    return std::nullopt;
}

bool OpenFiles::mayReplace(const host::FileInfo& info) const {
    return kindOf(info) == Kind::File && info.ownerMayWrite() &&
           !handles_.holds(info.device, info.inode);
}

bool OpenFiles::plantedByAnother(int folderFd, const host::FileInfo& folder, const char* name) {
    if (!folder.isSharedFolder()) {
        return false;
    }
    host::FileInfo entry;
    if (host::entryInfoAt(folderFd, name, entry) != 0) {
        return false;  // nothing there to replace
    }
    return entry.owner != host::effectiveUser() && entry.owner != folder.owner;
}

bool OpenFiles::mayReplace(const Located& located, const std::string& hostPath,
                           host::FileInfo& info) const {
    return host::statPath(hostPath, info) == 0 && mayReplace(info) &&
           !plantedByAnother(AT_FDCWD, located.folderInfo, hostPath.c_str());
}

}  // namespace dos

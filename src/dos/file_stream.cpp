// FileStream: one open file's read-ahead, write-behind, zero tail and moves inside the kernel.
#include "dos/file_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "dos/host_io.h"

namespace dos {

namespace {

constexpr std::array<std::uint8_t, 4096> kZeros{};

bool allZero(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kZeros.size()) {
        std::size_t n = std::min(kZeros.size(), bytes.size() - at);
        if (std::memcmp(bytes.data() + at, kZeros.data(), n) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileStream::FileStream(std::uint64_t hostSize, bool readHoles, bool keepHoles)
    : hostEnd_(hostSize),
      sizeLimit_(host::fileSizeLimit()),
      readHoles_(readHoles),
      keepHoles_(keepHoles) {}

FileStream::Result FileStream::read(int fd, std::span<std::uint8_t> out, HostCalls& host) {
    if (pending()) {
        if (int e = writeOut(fd, host); e != 0) {
            return {0, e, true};
        }
    }
    Result result;
    while (result.count < out.size()) {
        if (!readAheadHolds(position_)) {
            if (int e = fillReadAhead(fd, host); e != 0) {
                // A host error is reported only when nothing could be given.
                result.error = result.count == 0 ? e : 0;
                break;
            }
            if (readAhead_ == ReadAhead::Empty) {
                break;  // at the end
            }
        }
        result.count += giveReadAhead(out.subspan(result.count));
    }
    return result;
}

int FileStream::fillReadAhead(int fd, HostCalls& host) {
    dropReadAhead();
    if (int e = host.faults.next(HostFault::Call::ReadAhead); e != 0) {
        return e;
    }
    std::size_t span = kReadAhead;
    if (readHoles_) {
        // A hole is known without reading it.
        const Extent extent = extentAt(fd, position_);
        switch (extent.kind) {
            case Extent::Kind::Data:
                span =
                    static_cast<std::size_t>(std::min<std::uint64_t>(span, extent.end - position_));
                break;
            case Extent::Kind::Hole:
            case Extent::Kind::LastHole:
                holdReadAhead(ReadAhead::Hole, position_, extent.end);
                return 0;
            case Extent::Kind::End:
                return 0;
        }
    }
    if (readBuffer_.size() < kReadAhead) {
        readBuffer_.resize(kReadAhead);
    }
    const long n = host::readAt(fd, readBuffer_.data(), span, position_);
    if (n < 0) {
        return static_cast<int>(-n);
    }
    if (n > 0) {
        holdReadAhead(ReadAhead::Bytes, position_, position_ + static_cast<std::uint64_t>(n));
    }
    return 0;
}

std::size_t FileStream::giveReadAhead(std::span<std::uint8_t> out) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(readEnd_ - position_, out.size()));
    if (readAhead_ == ReadAhead::Hole) {
        std::memset(out.data(), 0, n);
    } else {
        std::memcpy(out.data(), readBuffer_.data() + (position_ - readStart_), n);
    }
    position_ += n;
    return n;
}

FileStream::Extent FileStream::extentAt(int fd, std::uint64_t from) {
    const host::DataAhead data = host::nextData(fd, from);
    switch (data.kind) {
        case host::DataAhead::Kind::Unknown:
            // The file system cannot say where data lies: the file is read as all data.
            readHoles_ = false;
            return {Extent::Kind::Data, UINT64_MAX};
        case host::DataAhead::Kind::None: {
            // No data lies ahead: what is left up to the file's end is a hole.
            host::FileInfo info;
            if (host::statFd(fd, info) == 0 && info.size > from) {
                return {Extent::Kind::LastHole, info.size};
            }
            return {Extent::Kind::End, from};
        }
        case host::DataAhead::Kind::At:
            break;
    }
    if (data.offset > from) {
        return {Extent::Kind::Hole, data.offset};
    }
    const std::optional<std::uint64_t> hole = host::nextHole(fd, from);
    return {Extent::Kind::Data, hole && *hole > from ? *hole : UINT64_MAX};
}

FileStream::Result FileStream::write(int fd, std::span<const std::uint8_t> in, HostCalls& host) {
    dropReadAhead();
    if (in.empty()) {
        return {};
    }
    // Bytes gathered elsewhere in the file go out first: the write-behind holds one run.
    if (pending() && position_ != holeEnd_) {
        if (int e = writeOut(fd, host); e != 0) {
            return writeOutFailed(e);
        }
    }
    if (writeThrough_ || position_ + in.size() > sizeLimit_) {
        if (int e = writeOut(fd, host); e != 0) {
            return writeOutFailed(e);
        }
        return writeThrough(fd, in, host);
    }
    if (!pending()) {
        gatheredStart_ = holeEnd_ = position_;
    }
    // Zeros at the end of what is gathered and at or past the host file's end need no
    // storage: they only lengthen the zero tail.
    if (keepHoles_ && position_ >= hostEnd_ && allZero(in)) {
        holeEnd_ += in.size();
        position_ = holeEnd_;
        return {in.size(), 0, false};
    }
    if (holeEnd_ > dataEnd() || gathered_ + in.size() > kWriteBehind) {
        if (int e = writeOut(fd, host); e != 0) {
            return writeOutFailed(e);
        }
        gatheredStart_ = holeEnd_ = position_;
    }
    if (writeBuffer_.size() < kWriteBehind) {
        writeBuffer_.resize(kWriteBehind);
    }
    std::memcpy(writeBuffer_.data() + gathered_, in.data(), in.size());
    gathered_ += in.size();
    position_ += in.size();
    holeEnd_ = position_;
    return {in.size(), 0, false};
}

FileStream::Result FileStream::writeOutFailed(int error) {
    if (!host::diskFull(error)) {
        return {0, error, true};
    }
    // The disk is full: what it did not take is dropped (the count of 0 tells the program),
    // and every later write meets the host itself, so that none is acknowledged that the
    // disk cannot hold.
    gatheredStart_ = holeEnd_ = position_;
    gathered_ = 0;
    writeThrough_ = true;
    return {0, error, false};
}

std::size_t FileStream::store(int fd, const std::uint8_t* bytes, std::size_t count,
                              std::uint64_t at, HostCalls& host, int& error) {
    std::size_t allowed = count;
    if (host.room && *host.room < allowed) {
        allowed = static_cast<std::size_t>(*host.room);
    }
    std::size_t stored = host::writeAllAt(fd, bytes, allowed, at, error);
    if (host.room) {
        *host.room -= stored;
    }
    if (error == 0 && stored < count) {
        error = ENOSPC;
    }
    return stored;
}

FileStream::Result FileStream::writeThrough(int fd, std::span<const std::uint8_t> in,
                                            HostCalls& host) {
    int error = 0;
    std::size_t stored = store(fd, in.data(), in.size(), position_, host, error);
    position_ += stored;
    hostEnd_ = std::max(hostEnd_, position_);
    gatheredStart_ = holeEnd_ = position_;
    return {stored, error, false};
}

std::uint64_t FileStream::copyFrom(int fd, FileStream& source, int sourceFd, std::uint64_t most) {
    if (pending() || writeThrough_ || most == 0) {
        return 0;
    }
    dropReadAhead();
    const std::uint64_t from = source.position_;
    const std::uint64_t to = position_;
    host::FileInfo here;
    if (host::statFd(fd, here) != 0) {
        return 0;
    }
    hostEnd_ = here.size;
    std::uint64_t moved = 0;
    if (mayShareBlocks_ && from == 0 && to == 0 && here.size == 0) {
        host::FileInfo shared;
        if (host::shareBlocks(fd, sourceFd) == 0 && host::statFd(fd, shared) == 0) {
            moved = shared.size;
        }
    }
    mayShareBlocks_ = false;
    if (moved == 0) {
        std::uint64_t span = most;
        if (source.readHoles_) {
            const Extent extent = source.extentAt(sourceFd, from);
            const bool hole =
                extent.kind == Extent::Kind::Hole || extent.kind == Extent::Kind::LastHole;
            // A hole of the source at or past this file's end is only size here.
            if (hole && to >= hostEnd_) {
                const std::uint64_t length = extent.end - from;  // costs nothing, however long
                if (to + length > sizeLimit_ || host::resizeFd(fd, to + length) != 0) {
                    return 0;
                }
                hostEnd_ = to + length;
                position_ += length;
                source.position_ += length;
                return length;
            }
            if (extent.kind == Extent::Kind::LastHole || extent.kind == Extent::Kind::End) {
                return 0;  // at the end
            }
            if (extent.kind == Extent::Kind::Data) {
                span = std::min(span, extent.end - from);
            }
        }
        const long long n = host::copyInKernel(sourceFd, from, fd, to, span);
        if (n <= 0) {
            return 0;
        }
        moved = static_cast<std::uint64_t>(n);
    }
    if (writesBack_) {
        host::startWriteBack(fd, to, moved);
    }
    position_ = to + moved;
    source.position_ = from + moved;
    hostEnd_ = std::max(hostEnd_, position_);
    gatheredStart_ = holeEnd_ = position_;
    return moved;
}

int FileStream::writeOut(int fd, HostCalls& host) {
    if (gathered_ > 0) {
        if (int e = host.faults.next(HostFault::Call::WriteOut); e != 0) {
            return e;
        }
        int error = 0;
        preallocate(fd, dataEnd());
        store(fd, writeBuffer_.data(), gathered_, gatheredStart_, host, error);
        if (error != 0) {
            return error;
        }
        if (writesBack_) {
            host::startWriteBack(fd, gatheredStart_, gathered_);
        }
        hostEnd_ = std::max(hostEnd_, dataEnd());
        gatheredStart_ = dataEnd();
        gathered_ = 0;
    }
    if (holeEnd_ > gatheredStart_) {
        if (int e = writeOutTail(fd, host); e != 0) {
            return e;
        }
    }
    gatheredStart_ = holeEnd_;
    return 0;
}

int FileStream::writeOutTail(int fd, HostCalls& host) {
    // The host file may have grown since the zeros were acknowledged (another handle or
    // program wrote there): zeros inside it are written, the rest is size alone.
    host::FileInfo info;
    if (int e = host::statFd(fd, info); e != 0) {
        return e;
    }
    hostEnd_ = info.size;
    if (hostEnd_ > gatheredStart_) {
        const std::uint64_t end = std::min(hostEnd_, holeEnd_);
        while (gatheredStart_ < end) {
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(kZeros.size(), end - gatheredStart_));
            int error = 0;
            gatheredStart_ += store(fd, kZeros.data(), n, gatheredStart_, host, error);
            if (error != 0) {
                return error;
            }
        }
    }
    if (holeEnd_ > hostEnd_) {
        if (int e = host::resizeFd(fd, holeEnd_); e != 0) {
            return e;
        }
        hostEnd_ = holeEnd_;
    }
    return 0;
}

void FileStream::preallocate(int fd, std::uint64_t end) {
    // Storage placed ahead in large runs makes the write-outs cheaper; it is a help only, so
    // a file system that cannot, or a disk without the room, just goes without it. A copy
    // that keeps holes places nothing ahead: its zeros are not written.
    if (keepHoles_ || !preallocating_ || end <= preallocatedEnd_) {
        return;
    }
    const std::uint64_t from = std::max(preallocatedEnd_, gatheredStart_);
    const std::uint64_t to = std::min(from + kPreallocateAhead, sizeLimit_);
    if (to <= from) {
        return;
    }
    const std::uint64_t before = preallocatedEnd_;
    preallocatedEnd_ = to;  // also when it failed part-way: given back at the close
    if (int e = host::reserveSpace(fd, from, to - from); e != 0) {
        preallocating_ = false;
        if (e == EOPNOTSUPP || e == ENOSYS || e == EINVAL || e == EPERM) {
            preallocatedEnd_ = before;  // the file system places nothing ahead: none to give back
        }
    }
}

int FileStream::releasePreallocated(int fd) {
    if (preallocatedEnd_ == 0) {
        return 0;
    }
    preallocatedEnd_ = 0;
    preallocating_ = false;
    // Storage placed past the end goes back: the file holds what its bytes need. It is a help
    // like the placing: a file system that refuses it (FAT through FUSE refuses a resize to
    // the file's own size) keeps the storage, and the copy goes on.
    host::FileInfo info;
    if (host::statFd(fd, info) == 0) {
        host::resizeFd(fd, info.size);
    }
    return 0;
}

int FileStream::finish(int fd, HostCalls& host, bool& touched) {
    touched = pending();
    const int e = writeOut(fd, host);
    if (preallocatedEnd_ != 0) {
        touched = true;
        if (int released = releasePreallocated(fd); e == 0) {
            return released;
        }
    }
    return e;
}

}  // namespace dos

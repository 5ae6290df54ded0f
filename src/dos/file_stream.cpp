#include "dos/file_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "dos/host_io.h"

namespace dos {

namespace {

constexpr std::array<std::uint8_t, FileStream::kBlock> kZeros{};

bool allZero(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kZeros.size()) {
        std::size_t n = std::min(kZeros.size(), bytes.size() - at);
        if (std::memcmp(bytes.data() + at, kZeros.data(), n) != 0) {
            return false;
        }
    }
    return true;
}

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

std::uint64_t roundDown(std::uint64_t at) { return at / FileStream::kBlock * FileStream::kBlock; }
std::uint64_t roundUp(std::uint64_t at) { return roundDown(at + FileStream::kBlock - 1); }

}  // namespace

FileStream::Result FileStream::read(int fd, std::span<std::uint8_t> out, HostCalls& host) {
    Result result;
    if (pending()) {
        if (int e = writeOut(fd, host); e != 0) {
            return {0, e, true};
        }
    }
    while (result.count < out.size()) {
        std::size_t want = out.size() - result.count;
        if (position_ >= readStart_ && position_ < readStart_ + readLength_) {
            auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(readStart_ + readLength_ - position_, want));
            if (readZero_) {
                std::memset(out.data() + result.count, 0, n);
            } else {
                std::memcpy(out.data() + result.count,
                            readBuffer_.data() + (position_ - readStart_), n);
            }
            result.count += n;
            position_ += n;
            continue;
        }
        // Fill the read-ahead at the position: a hole is known without reading it.
        readLength_ = 0;
        if (int e = host.faults.next(HostFault::Call::ReadAhead); e != 0) {
            if (result.count == 0) {
                result.error = e;
            }
            break;
        }
        std::size_t span = kReadAhead;
        if (readHoles_) {
            long long data = host::nextData(fd, position_);
            std::uint64_t holeEnd = 0;
            if (data == -1) {
                host::FileInfo info;
                if (host::statFd(fd, info) == 0 && info.size > position_) {
                    holeEnd = info.size;
                }
            } else if (data > static_cast<long long>(position_)) {
                holeEnd = static_cast<std::uint64_t>(data);
            }
            if (data == -2) {
                readHoles_ = false;
            }
            if (holeEnd > position_) {
                readStart_ = position_;
                readLength_ = holeEnd - position_;
                readZero_ = true;
                continue;
            }
            if (data == -1) {
                break;  // at the end
            }
            long long hole = host::nextHole(fd, position_);
            if (hole > static_cast<long long>(position_)) {
                span = static_cast<std::size_t>(
                    std::min<std::uint64_t>(span, static_cast<std::uint64_t>(hole) - position_));
            }
        }
        if (readBuffer_.size() < kReadAhead) {
            readBuffer_.resize(kReadAhead);
        }
        long n = host::readAt(fd, readBuffer_.data(), span, position_);
        if (n < 0) {
            if (result.count == 0) {
                result.error = static_cast<int>(-n);
            }
            break;
        }
        if (n == 0) {
            break;
        }
        readStart_ = position_;
        readLength_ = static_cast<std::uint64_t>(n);
        readZero_ = false;
    }
    return result;
}

FileStream::Result FileStream::write(int fd, std::span<const std::uint8_t> in, HostCalls& host) {
    dropReadAhead();
    if (in.empty()) {
        return {};
    }
    if (writeThrough_) {
        return writeThrough(fd, in, host);
    }
    // Zeros past the end of what the host holds need no storage: they stay a hole.
    if (keepHoles_ && position_ >= hostEnd_ && position_ == holeEnd_ && allZero(in)) {
        if (holeEnd_ == dataEnd() && reservedEnd_ > roundUp(position_)) {
            toRelease_.emplace_back(roundUp(position_), reservedEnd_);
            reservedEnd_ = roundUp(position_);
        }
        holeEnd_ += in.size();
        position_ = holeEnd_;
        return {in.size(), 0, false};
    }
    if (position_ != holeEnd_ || gathered_ + in.size() > kWriteBehind || holeEnd_ > dataEnd()) {
        if (int e = writeOut(fd, host); e != 0) {
            return {0, e, true};
        }
    }
    if (gathered_ == 0) {
        gatheredStart_ = holeEnd_ = position_;
    }
    if (position_ + in.size() > reservedEnd_) {
        int e = reserve(fd, host, position_ + in.size());
        if (e != 0) {
            // A full disk, or a file system that cannot reserve: what is gathered goes out
            // (it has its storage), then this request goes through and meets the host.
            if (!diskFull(e)) {
                writeThrough_ = true;
            }
            if (int out = writeOut(fd, host); out != 0) {
                return {0, out, true};
            }
            return writeThrough(fd, in, host);
        }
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

int FileStream::reserve(int fd, HostCalls& host, std::uint64_t end) {
    // Storage reserved past the process's file-size limit could never be written: a write
    // that meets the limit goes through and stores what it may.
    const std::uint64_t limit = host::fileSizeLimit();
    if (end > limit) {
        return EFBIG;
    }
    std::uint64_t from = position_ > reservedEnd_ ? roundDown(position_) : reservedEnd_;
    // A copy that keeps holes reserves less far ahead: what a hole gets is given back.
    std::uint64_t ahead = keepHoles_ ? kWriteBehind : kReserveAhead;
    for (std::uint64_t to :
         {std::min(std::max(roundUp(end), from + ahead), limit), std::min(roundUp(end), limit)}) {
        int e = host.faults.next(HostFault::Call::Reserve);
        if (e == 0 && host.room) {
            if (to - from > *host.room) {
                e = ENOSPC;
            } else {
                *host.room -= to - from;
            }
        }
        if (e == 0) {
            e = host::reserveSpace(fd, from, to - from);
        }
        if (e == 0) {
            reservedEnd_ = to;
            reservedMost_ = std::max(reservedMost_, to);
            return 0;
        }
        if (!diskFull(e)) {
            return e;
        }
    }
    return ENOSPC;
}

FileStream::Result FileStream::writeThrough(int fd, std::span<const std::uint8_t> in,
                                            HostCalls& host) {
    std::size_t allowed = in.size();
    int limit = 0;
    if (host.room && *host.room < allowed) {
        allowed = static_cast<std::size_t>(*host.room);
        limit = ENOSPC;
    }
    int error = 0;
    std::size_t stored = host::writeAllAt(fd, in.data(), allowed, position_, error);
    if (host.room) {
        *host.room -= stored;
    }
    if (error == 0) {
        error = limit;
    }
    position_ += stored;
    hostEnd_ = std::max(hostEnd_, position_);
    gatheredStart_ = holeEnd_ = position_;
    return {stored, error, false};
}

int FileStream::writeOut(int fd, HostCalls& host) {
    if (gathered_ > 0) {
        if (int e = host.faults.next(HostFault::Call::WriteOut); e != 0) {
            return e;
        }
        int error = 0;
        host::writeAllAt(fd, writeBuffer_.data(), gathered_, gatheredStart_, error);
        // What did not go out stays gathered; writing it again stores the same bytes.
        if (error != 0) {
            return error;
        }
        hostEnd_ = std::max(hostEnd_, dataEnd());
        gatheredStart_ = dataEnd();
        gathered_ = 0;
    }
    if (holeEnd_ > hostEnd_) {
        if (int e = host::resizeFd(fd, holeEnd_); e != 0) {
            return e;
        }
        hostEnd_ = holeEnd_;
    }
    gatheredStart_ = holeEnd_;
    releaseHoles(fd, false);
    return 0;
}

void FileStream::releaseHoles(int fd, bool closing) {
    // A file system gives back storage only inside the file, so a hole's reserved storage
    // is given back once the file reaches past it; at the close, what lies inside the file.
    auto done = [&](const auto& range) { return closing || range.second <= hostEnd_; };
    for (const auto& range : toRelease_) {
        std::uint64_t end = std::min(range.second, hostEnd_);
        if (done(range) && end > range.first) {
            host::releaseSpace(fd, range.first, end - range.first);
        }
    }
    std::erase_if(toRelease_, done);
}

int FileStream::finish(int fd, HostCalls& host, bool& touched) {
    touched = pending();
    if (int e = writeOut(fd, host); e != 0) {
        return e;
    }
    releaseHoles(fd, true);
    // Storage reserved past the end goes back: the file holds what its bytes need.
    if (reservedMost_ > roundUp(hostEnd_)) {
        host::FileInfo info;
        if (host::statFd(fd, info) == 0) {
            host::resizeFd(fd, info.size);
        }
        touched = true;
    }
    reservedEnd_ = reservedMost_ = 0;
    return 0;
}

}  // namespace dos

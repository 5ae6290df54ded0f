// The buffered host I/O of one open file, as DOS kept disk buffers under its programs: reads
// are answered from a read-ahead buffer filled by one host read, writes are gathered into a
// write-behind buffer written out in one host call, with the storage for them reserved before
// they are acknowledged, so that the write-out cannot fail for lack of room. A file with holes
// is read without reading its holes, and a copy of one keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dos/faults.h"

namespace dos {

/// Where the host stands for the fault plan of tests: the plan, and the storage the disk
/// still takes, when a test limits it.
struct HostCalls {
    HostFaultPlan faults;
    /// Bytes of storage left (tests only): reservations past it fail with ENOSPC and a
    /// write through stores what fits.
    std::optional<std::uint64_t> room;
};

class FileStream {
  public:
    /// One host read fills this much: large enough that the host's per-call cost vanishes
    /// (64 host reads per 16 MiB), small enough to stay in the processor's second-level cache;
    /// larger host transfers measured no faster and varied more from run to run.
    static constexpr std::size_t kReadAhead = std::size_t{256} << 10;
    /// One host write writes out this much, for the same reasons.
    static constexpr std::size_t kWriteBehind = std::size_t{256} << 10;
    /// Storage is reserved this far ahead of the bytes acknowledged.
    static constexpr std::uint64_t kReserveAhead = std::uint64_t{8} << 20;
    /// The unit of storage: zero runs covering whole blocks are left as holes.
    static constexpr std::uint64_t kBlock = 4096;

    /// What a request met: the bytes given or acknowledged, and the errno that stopped it
    /// (0 for none); `atWriteOut` when the error came from writing gathered bytes out.
    struct Result {
        std::size_t count = 0;
        int error = 0;
        bool atWriteOut = false;
    };

    FileStream() = default;
    /// A stream at the start of a file of `hostSize` bytes. `readHoles`: the file has holes,
    /// so reads ask the host where its data lies. `keepHoles`: zeros written past the end
    /// are left as holes.
    FileStream(std::uint64_t hostSize, bool readHoles, bool keepHoles)
        : hostEnd_(hostSize), readHoles_(readHoles), keepHoles_(keepHoles) {}

    /// 3Fh: fills `out` from the read-ahead (bytes gathered for writing are written out
    /// first). A host error is reported only when nothing could be given.
    Result read(int fd, std::span<std::uint8_t> out, HostCalls& host);
    /// 40h: acknowledges `in`, or as much as the disk takes (a short count with ENOSPC).
    Result write(int fd, std::span<const std::uint8_t> in, HostCalls& host);
    /// Writes out every byte acknowledged, holes included: 0 or the errno.
    int writeOut(int fd, HostCalls& host);
    /// Writes out and gives back the storage reserved past the end: 0 or the errno of the
    /// write-out. Whether the file's times may have moved is in `touched`.
    int finish(int fd, HostCalls& host, bool& touched);
    /// 42h: the position of the next request; what is gathered stays, at its own offset.
    std::uint64_t position() const { return position_; }
    void seek(std::uint64_t position) { position_ = position; }
    /// Where the bytes acknowledged but not written out end (0 when there are none).
    std::uint64_t pendingEnd() const { return pending() ? holeEnd_ : 0; }
    /// Forgets the bytes read ahead (another handle wrote the file).
    void dropReadAhead() { readLength_ = 0; }
    /// Whether acknowledged bytes are not written out yet.
    bool pending() const { return gathered_ > 0 || holeEnd_ > dataEnd(); }
    /// Whether writes go straight to the host (the file system cannot reserve storage).
    bool writesThrough() const { return writeThrough_; }

  private:
    std::uint64_t dataEnd() const { return gatheredStart_ + gathered_; }
    int reserve(int fd, HostCalls& host, std::uint64_t end);
    Result writeThrough(int fd, std::span<const std::uint8_t> in, HostCalls& host);
    /// Gives back the reserved storage of the holes the file now reaches past; `closing`:
    /// of every hole, as far as the file reaches.
    void releaseHoles(int fd, bool closing);

    std::uint64_t position_ = 0;
    // Read-ahead: [readStart_, readStart_ + readLength_) of the file; a hole when readZero_.
    std::vector<std::uint8_t> readBuffer_;
    std::uint64_t readStart_ = 0;
    std::uint64_t readLength_ = 0;
    bool readZero_ = false;
    // Write-behind: [gatheredStart_, dataEnd()) held, then zeros up to holeEnd_ left as a hole.
    std::vector<std::uint8_t> writeBuffer_;
    std::uint64_t gatheredStart_ = 0;
    std::size_t gathered_ = 0;
    std::uint64_t holeEnd_ = 0;
    std::uint64_t hostEnd_ = 0;       ///< the file's size on the host, as far as known
    std::uint64_t reservedEnd_ = 0;   ///< storage is reserved up to here
    std::uint64_t reservedMost_ = 0;  ///< the furthest end ever reserved
    /// Reserved ranges that became holes: given back once the file reaches past them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> toRelease_;
    bool readHoles_ = false;
    bool keepHoles_ = false;
    bool writeThrough_ = false;
};

}  // namespace dos

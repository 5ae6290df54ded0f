// The buffered host I/O of one open file, as DOS kept disk buffers under its programs: reads
// are answered from a read-ahead buffer filled by one host read, writes are gathered into a
// write-behind buffer written out in one host call. Storage is placed ahead of the write-outs
// in large runs (the size kept), as a help to the file system only: where it cannot place
// it, writes go on without, and what lies past the end goes back at the close and before a
// copy takes its name. A file with holes is read
// without reading its holes. A copy of one keeps them, and places nothing ahead: zeros
// written at the end of the file are not gathered but make a zero tail, which the write-out
// leaves a hole by giving the file its size. A full disk met at a write-out is the short count of
// the write that met it; from then on the file's writes go straight to the host, each meeting the
// disk itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dos/faults.h"

namespace dos {

/// Where the host stands for the fault plan of tests: the plan, and the storage the disk
/// still takes, when a test limits it.
struct HostCalls {
    HostFaultPlan faults;
    /// Bytes of storage left (tests only): a write-out or a write through stores what fits,
    /// then meets ENOSPC.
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

    /// What a request met: the bytes given or acknowledged, and the errno that stopped it
    /// (0 for none); `atWriteOut` when the error came from writing gathered bytes out.
    struct Result {
        std::size_t count = 0;
        int error = 0;
        bool atWriteOut = false;
    };

    FileStream() = default;
    /// A stream at the start of a file of `hostSize` bytes. `readHoles`: the file has holes,
    /// so reads ask the host where its data lies. `keepHoles`: zeros written at or past the
    /// host file's end are left as holes.
    FileStream(std::uint64_t hostSize, bool readHoles, bool keepHoles);

    /// 3Fh: fills `out` from the read-ahead (bytes gathered for writing are written out
    /// first). A host error is reported only when nothing could be given.
    Result read(int fd, std::span<std::uint8_t> out, HostCalls& host);
    /// 40h: acknowledges `in`, or as much as the host takes where the write meets it: a full
    /// disk at the write-out this request makes is a count of 0 with its errno, and what the
    /// disk did not take of the bytes gathered before is dropped.
    Result write(int fd, std::span<const std::uint8_t> in, HostCalls& host);
    /// Moves bytes from `source`'s position (on `sourceFd`) to this stream's position inside
    /// the kernel, as a read of `source` and a write here would: a first move into an empty
    /// file from the start of `source` shares all of its blocks where the file system can;
    /// otherwise up to `most` bytes go by copy_file_range, and a hole of `source` met at or
    /// past this file's end stays a hole (the whole hole at once). Both positions advance by the
    /// bytes moved. Nothing may be gathered here (the caller writes it out first). The bytes moved,
    /// or 0 when the kernel moved none (nothing changed then: read and write meet whatever stopped
    /// it).
    std::uint64_t copyFrom(int fd, FileStream& source, int sourceFd, std::uint64_t most);
    /// Writes out every byte acknowledged, the zero tail included: 0 or the errno. What does
    /// not go out stays gathered, so that writing it out again stores the same bytes.
    int writeOut(int fd, HostCalls& host);
    /// Writes out at the close, and gives back the storage placed past the end: 0 or the
    /// errno. Whether the file's times may have moved is in `touched`.
    int finish(int fd, HostCalls& host, bool& touched);
    /// Gives back the storage placed ahead past the file's end (the file's size is kept): 0
    /// or the errno.
    int releasePreallocated(int fd);
    /// 42h: the position of the next request; what is gathered stays, at its own offset.
    std::uint64_t position() const { return position_; }
    void seek(std::uint64_t position) { position_ = position; }
    /// Where the bytes acknowledged but not written out end (0 when there are none).
    std::uint64_t pendingEnd() const { return pending() ? holeEnd_ : 0; }
    /// The file will be put on the disk when it is complete (a copy that replaces a file, a
    /// Move's): every write-out also starts the disk's writing of its bytes, so that the sync
    /// at the end finds little left to do.
    void startWritingBack() { writesBack_ = true; }
    /// Forgets the bytes read ahead (another handle wrote the file).
    void dropReadAhead() { holdReadAhead(ReadAhead::Empty, 0, 0); }
    /// Whether acknowledged bytes are not written out yet.
    bool pending() const { return gathered_ > 0 || holeEnd_ > dataEnd(); }

  private:
    /// What the read-ahead holds of the file, over [readStart_, readEnd_): nothing, the bytes
    /// of one host read (in readBuffer_), or a hole, zeros known without reading them.
    enum class ReadAhead : std::uint8_t { Empty, Bytes, Hole };
    /// What lies at an offset of a file with holes, as the host tells it (where data and holes
    /// begin), up to `end`.
    struct Extent {
        enum class Kind : std::uint8_t {
            Data,      ///< data, up to the next hole (UINT64_MAX where the host does not say)
            Hole,      ///< a hole, up to the data that follows it
            LastHole,  ///< a hole up to the file's end: no data follows
            End,       ///< nothing: the file ends at or before the offset (or its size is unknown)
        };
        Kind kind = Kind::End;
        std::uint64_t end = 0;
    };

    std::uint64_t dataEnd() const { return gatheredStart_ + gathered_; }
    /// The one change of the read-ahead: it holds `holds` over [start, end).
    void holdReadAhead(ReadAhead holds, std::uint64_t start, std::uint64_t end) {
        readAhead_ = holds;
        readStart_ = start;
        readEnd_ = end;
    }
    /// Whether the read-ahead holds the byte at `at`.
    bool readAheadHolds(std::uint64_t at) const {
        return readAhead_ != ReadAhead::Empty && at >= readStart_ && at < readEnd_;
    }
    /// Fills the read-ahead at the position: the host's errno, or 0 when it holds the position
    /// or the file ends there (the read-ahead is empty then).
    int fillReadAhead(int fd, HostCalls& host);
    /// Gives `out` what the read-ahead holds from the position on, as far as either goes, and
    /// moves the position past it: the bytes given.
    std::size_t giveReadAhead(std::span<std::uint8_t> out);
    /// What lies at `from` (the file has holes). Where the file system cannot say, all of the
    /// file is data as far as the stream knows, and it asks no more.
    Extent extentAt(int fd, std::uint64_t from);
    Result writeThrough(int fd, std::span<const std::uint8_t> in, HostCalls& host);
    /// Places storage ahead of a write-out that reaches `end` (fallocate, the size kept).
    void preallocate(int fd, std::uint64_t end);
    /// What a write reports of a write-out it made that failed: a full disk as a count of 0
    /// (what was gathered is dropped and writes go through from then on), any other error
    /// as met at the write-out.
    Result writeOutFailed(int error);
    /// pwrite of `count` bytes at `at` as far as the test's room allows: the bytes stored,
    /// `error` the errno that stopped it (ENOSPC where the room ran out).
    std::size_t store(int fd, const std::uint8_t* bytes, std::size_t count, std::uint64_t at,
                      HostCalls& host, int& error);
    /// Writes out the zero tail: zeros inside the host file as it is now, a hole past it.
    int writeOutTail(int fd, HostCalls& host);

    std::uint64_t position_ = 0;
    // Read-ahead: what it holds of [readStart_, readEnd_) of the file.
    std::vector<std::uint8_t> readBuffer_;
    ReadAhead readAhead_ = ReadAhead::Empty;
    std::uint64_t readStart_ = 0;
    std::uint64_t readEnd_ = 0;
    // Write-behind: [gatheredStart_, dataEnd()) held, then the zero tail up to holeEnd_.
    std::vector<std::uint8_t> writeBuffer_;
    std::uint64_t gatheredStart_ = 0;
    std::size_t gathered_ = 0;
    std::uint64_t holeEnd_ = 0;
    std::uint64_t hostEnd_ = 0;  ///< the file's size on the host, as far as known
    /// The process's file-size limit when the stream began: a write that passes it goes
    /// straight to the host and stores what it may.
    std::uint64_t sizeLimit_ = UINT64_MAX;
    /// The file has holes and the host may say where its data lies: reads, and copies from
    /// the file, ask it so that holes are never read (off for good where it cannot say).
    bool readHoles_ = false;
    bool keepHoles_ = false;
    /// The disk was found full: writes go straight to the host.
    bool writeThrough_ = false;
    bool writesBack_ = false;
    /// Blocks may still be shared with a source (no first move has been tried).
    bool mayShareBlocks_ = true;
    /// Storage is placed this far ahead of the bytes written out.
    static constexpr std::uint64_t kPreallocateAhead = std::uint64_t{8} << 20;
    /// Storage was asked for up to here (0: none), perhaps only in part.
    std::uint64_t preallocatedEnd_ = 0;
    bool preallocating_ = true;
};

}  // namespace dos

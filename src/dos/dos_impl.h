// The state behind dos::Dos and the steps its requests share: locating DOS paths on the
// host, running a request under the fault plan and the critical-error protocol.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/break_checking.h"
#include "dos/date_time.h"
#include "dos/dos.h"
#include "dos/errno_map.h"
#include "dos/extended_error.h"
#include "dos/faults.h"
#include "dos/folders.h"
#include "dos/handles.h"
#include "dos/host_io.h"
#include "dos/wildcard.h"

namespace dos {

/// A request's result before the critical-error protocol: a status, or a critical error.
struct Outcome {
    Status status;
    std::optional<HostFailure> critical;

    static Outcome ok(std::uint16_t ax = 0) { return {Status::ok(ax), std::nullopt}; }
    static Outcome fail(std::uint16_t code) { return {Status::fail(code), std::nullopt}; }
    static Outcome from(const HostFailure& failure);
};

/// One running 4Eh/4Fh search, named by an id in the find record's reserved bytes.
struct Search {
    std::uint32_t id = 0;
    char drive = 'C';
    std::shared_ptr<const FolderTable> folder;
    host::FileDescriptor folderFd;
    Pattern pattern;
    std::uint8_t attributes = 0;
    std::size_t next = 0;
    std::size_t end = 0;  ///< the entries searched: from `next` up to here
    ListingTimes times;
};

struct Dos::Impl {
    std::vector<Drive> drives;
    std::map<char, std::vector<std::string>> currentDirectories;  ///< per drive, DOS names
    char currentDrive = 'C';
    Folders folders;
    HandleTable handles;
    FaultPlan faults;
    HostCalls host;
    BreakChecking breakChecking;
    CriticalHandler* criticalVector = nullptr;
    TransferObserver* transferObserver = nullptr;
    ExtendedError lastError;
    Version version;
    std::int32_t freeStringMemory = 65536;
    FindRecord defaultTransferArea;
    FindRecord* transferArea = nullptr;
    std::deque<Search> searches;
    std::uint32_t nextSearchId = 1;
    /// Counts the hidden names tried, so that no two tries of the run are alike.
    std::uint32_t uniqueNamesTried = 0;
    /// The packed time last read by 5700h and the exact host time it came from.
    std::optional<std::pair<DateTime, timespec>> lastStampRead;
    /// A copy asks whether to stop between each two pieces; the answer is looked for again
    /// only this often (nanoseconds of the coarse monotonic clock), well within the half
    /// second a stop may take.
    static constexpr std::int64_t kStopLookInterval = 20'000'000;
    mutable std::int64_t nextStopLook = 0;

    static constexpr std::size_t kMaxSearches = 32;
    static constexpr int kMaxRetries = 100;

    const Drive* findDrive(char letter) const;
    std::string driveHost(const Drive& drive) const;
    /// Locates `text` for `purpose`: the drive, the drive's current directory, `.` and `..`
    /// and DOS's name rules here, then each component on the host (Folders::resolve). A
    /// failure as DOS reports it.
    std::optional<HostFailure> locate(std::string_view text, Purpose purpose, Located& out);
    /// Locates `text` as a file that a request opens or removes: a missing or invisible
    /// entry is file not found (2), a directory is access denied (5).
    std::optional<Outcome> locateFile(std::string_view text, Located& out);
    /// Locates `text` as the name a create or a copy gives a file (Purpose::NewName): a name
    /// DOS cannot hold refuses the path (3).
    std::optional<Outcome> locateNewName(std::string_view text, Located& out);
    /// Runs a request in the one frame every request has: the fault plan first, then
    /// `attempt` (given the short-write fault due, if any), then the critical-error protocol;
    /// and the request answers with DOS's result whatever happens, also when the host runs
    /// out of memory: nothing leaves the layer as an exception. `function` is the request's
    /// in the fault plan (none for the layer's own queries, which no fault is planned for).
    template <class Attempt>
    Status request(std::optional<Function> function, Attempt&& attempt);
    /// The fault the plan has due for a request of `function`, if any; a fault that only
    /// makes its change meanwhile has made it and is none of the request's.
    std::optional<Fault> faultDue(std::optional<Function> function);
    /// The outcome a planned fault (not a short write) gives a request of `function`, in
    /// place of the request's own.
    static Outcome faultOutcome(const Fault& fault, Function function);
    Status raiseCritical(const HostFailure& failure, bool& retry);
    void recordFailure(const Status& status);

    /// Writes out the bytes every handle has gathered, before a request reads sizes, times,
    /// attributes or directory entries. A failure stays with the handle, which reports it at
    /// its own next write-out.
    void writeOutAll();
    /// Keeps the other handles of `file`'s host file in step with it: what they gathered is
    /// written out before `file` reads, seeks from the end or writes (so that every handle's
    /// bytes reach the file in request order), and what they read ahead is dropped when it
    /// writes.
    void writeOutOthers(const OpenFile& file);
    void dropOthersReadAhead(const OpenFile& file);
    /// Whether a new file keeps the holes of zeros written to it: when the file opened for
    /// reading last, the one being copied, has holes.
    bool copiesHoles() const {
        const OpenFile* source = handles.lastOpenedForReading();
        return source != nullptr && source->holes;
    }

    /// Where a create or a copy puts its file in the located folder, by DOS's rules of
    /// keeping host names: the entry it replaces, or a new host name.
    struct Placement {
        std::optional<std::size_t> target;
        std::string newHostName;
    };
    /// `lentHostName`: the host name a moved file lends, in place of a file open for reading.
    Placement placeFile(const Located& located, const std::string* lentHostName = nullptr) const;
    /// Whether the file at `hostPath` may be replaced (by a create or a copy): a regular
    /// file, writable, not open in the process. `info` receives what it is.
    bool mayReplace(const std::string& hostPath, host::FileInfo& info) const;
    /// Whether the file that `info` describes may be replaced, by the same rule.
    bool mayReplace(const host::FileInfo& info) const;
    /// Whether the entry `name` of a folder (`folderFd`, or AT_FDCWD with a host path for
    /// `name`), described by `folder`, was planted there by another user: in a shared folder
    /// (anyone may write there, the sticky bit set, as /tmp) an entry, a link not followed,
    /// that belongs neither to this user nor to the folder's owner. It is never replaced, as
    /// the kernel refuses to open one for writing there (fs.protected_regular and
    /// fs.protected_symlinks), root's copy included.
    static bool plantedByAnother(int folderFd, const host::FileInfo& folder, const char* name);
    /// After a write-out, puts back the time set by 5701h when bytes went out since it was
    /// set or `touched` says the time may have moved.
    static void putStampBack(OpenFile& file, bool touched);

    Outcome createFile(std::string_view path, std::uint8_t attributes);
    /// Puts the file's bytes on the disk (fdatasync, under the host fault plan): 0 or errno.
    int syncFile(int fd) {
        if (int e = host.faults.next(HostFault::Call::Sync); e != 0) {
            return e;
        }
        return host::syncData(fd);
    }
    /// A hidden host name (".XXXXXXXX") unlike every other of the run.
    std::string nextHiddenName();
    /// Makes an entry under a hidden name (`make` of the name: 0 or errno), a new name each
    /// time one is taken (EEXIST); 0 or the errno of the last try, `name` the last name.
    template <class Make>
    int underHiddenName(std::string& name, Make make);
    Outcome createCopyFile(std::string_view destination, Handle source, bool keepOwner);
    Outcome placeCopyFile(Handle handle, bool durable);
    Outcome copyInKernel(Handle source, Handle destination, std::uint64_t& moved);
    Outcome moveByRename(std::string_view source, std::string_view destination, bool& moved);
    /// Whether the kernel may move a copy's bytes: no fault of reads, writes or the disk's
    /// room is planned, which only the buffers can meet.
    bool kernelMayCopy() const;
    /// Removes what an unplaced copy left in its folder (a named temporary file).
    void discardCopy(OpenFile& file);
    Outcome deleteOne(std::string_view path, const FileIdentity* expected, bool& deleted);
    Outcome openFile(std::string_view path, std::uint8_t mode);
    bool advanceSearch(Search& search, FindRecord& record);
    /// The entries of `directory` of kind `kind` whose DOS names match `pattern`, each given
    /// to `visit(entry, table, info)` in directory order (search.cpp).
    template <class Visit>
    Outcome visitEntries(std::string_view directory, std::string_view pattern, EntryKind kind,
                         bool needInfo, Visit&& visit);
};

/// The kind of host call a DOS function makes, for the errno table.
inline HostOp hostOpOf(Function function) {
    switch (function) {
        case Function::Read:
            return HostOp::Read;
        case Function::Write:
            return HostOp::Write;
        case Function::Create:
        case Function::CreateCopy:
        case Function::PlaceCopy:
        case Function::MoveFile:
            return HostOp::Create;
        case Function::Delete:
            return HostOp::Delete;
        case Function::Close:
        case Function::Commit:
            return HostOp::WriteOut;
        default:
            return HostOp::Other;
    }
}

/// A host error met writing out gathered bytes: DOS's critical write fault (the bytes were
/// acknowledged, so no short count can tell of it), or the write-protected disk.
Outcome writeOutFailure(int error);

template <class Attempt>
Status Dos::Impl::request(std::optional<Function> function, Attempt&& attempt) {
    try {
        for (int tries = 0;; ++tries) {
            const std::optional<Fault> fault = faultDue(function);
            std::optional<Fault> shortWrite;
            if (fault && fault->kind == Fault::Kind::ShortWrite) {
                shortWrite = fault;
            }
            // A close is carried out even when a fault is due: DOS frees the handle whatever
            // the flush reports.
            Outcome outcome;
            if (!fault || shortWrite || function == Function::Close) {
                outcome = attempt(shortWrite);
            }
            if (fault && !shortWrite) {
                outcome = faultOutcome(*fault, *function);
            }
            if (!outcome.critical) {
                recordFailure(outcome.status);
                return outcome.status;
            }
            bool retry = false;
            Status status = raiseCritical(*outcome.critical, retry);
            if (!retry || tries + 1 >= kMaxRetries) {
                return status;
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::fail(err::kInsufficientMemory);
    } catch (...) {
        return Status::fail(err::kGeneralFailure);
    }
}

}  // namespace dos

// The state behind dos::Dos: the drives and their current directories, the folders
// (folders.h) and the open files (open_files.h), the fault plans and the per-program values;
// and the steps its requests share: locating a DOS path, and the one frame every request runs
// in, with the fault plan and the critical-error protocol.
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
#include "dos/host_io.h"
#include "dos/open_files.h"
#include "dos/outcome.h"
#include "dos/wildcard.h"

namespace dos {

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
    FaultPlan faults;
    HostCalls host;
    /// Made after the folders and the host's fault plan it works with, and gone before them.
    OpenFiles files{folders, host};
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

    Outcome createFile(std::string_view path, std::uint8_t attributes);
    Outcome createCopyFile(std::string_view destination, Handle source, bool keepOwner);
    Outcome copyInKernel(Handle source, Handle destination, std::uint64_t& moved);
    Outcome moveByRename(std::string_view source, std::string_view destination, bool& moved);
    /// Whether the kernel may move a copy's bytes: no fault of reads, writes or the disk's
    /// room is planned, which only the buffers can meet.
    bool kernelMayCopy() const;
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

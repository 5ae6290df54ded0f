// The file-services library: counting, listing and qualifying files and copying one file,
// through DOS requests, with one error number that its callers read after each call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dos/dos.h"
#include "errors/numbers.h"

namespace filesvc {

/// The side of a one-file copy that a failure concerns: the source (the buffer too, and a
/// copy that did not fail) or the destination (its name, create, writes, date and time,
/// placing and close).
enum class CopySide : std::int16_t { Source = 1, Destination = 2 };

/// How far a one-file copy got (CopyOneFile's `stage`): nothing attempted (the buffer too
/// short), at the source, or at the destination (a copy that is done).
enum class CopyStage : std::int16_t { NothingAttempted = 0, AtSource = 1, AtDestination = 2 };

/// The library's state and its service routines: one object per program, built on the
/// program's DOS. The routines never raise an error and never show anything: each clears
/// the error number when it starts and sets it when something fails. It must not outlive
/// the `dos::Dos` it was built with.
class FileServices {
  public:
    explicit FileServices(dos::Dos& dos);
    ~FileServices();
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    // --- Error state ------------------------------------------------------------------
    /// -1 when an error number is recorded, 0 when none is. Reading does not clear it.
    std::int16_t ErrPending() const;
    /// The recorded error number (0 for none). Reading does not clear it.
    std::int16_t DOSError() const;
    /// Records `number` as the error number (callers record conditions they detect).
    void SetDOSError(std::int16_t number);
    void SetDOSError(errors::ServiceError error);

    // --- Directory services -----------------------------------------------------------
    /// The number of files (hidden and system ones included, no directories) that match
    /// `specification`; 0 when none matches (no error) or on failure (error recorded). More
    /// than 32,767 matches give 0 and error 67 rather than a wrapped count.
    std::int16_t FileCount(const std::string& specification);
    /// Writes the names of the files that match element 0 into elements 1, 2, ..., each
    /// left-aligned and filled with blanks to the element's length (at least 12). Never
    /// changes an element's length and never writes past the last element.
    void ReadFileNames(std::vector<std::string>& names);
    /// Like `ReadFileNames`, but writes each file's 37-character listing line over the first
    /// 37 characters of its element (at least 37 long); the rest of the element is kept.
    void ReadFileInfo(std::vector<std::string>& lines);
    /// The fully qualified, upper-case form of `name` (blanks after it dropped), or `name`
    /// itself when it cannot be qualified (error recorded). Does not ask whether it exists.
    std::string FullName(const std::string& name);

    // --- Copying ----------------------------------------------------------------------
    /// Copies the file `source` to `destination` through `buffer` (more than 64 characters;
    /// its length is the size of each read; its contents are overwritten, its length kept),
    /// gives the copy the source's date and time, and stores in `stage` how far it got:
    /// 0 buffer too short, 1 at the source, 2 at the destination or done. The copy is made
    /// in a new file without a name beside the destination that takes the destination's
    /// name only when it is whole and dated: after any failure the name holds what it held
    /// before (the old file or nothing) and the new file is gone. A copy that replaces a
    /// file is on the disk before it takes the name; a name that was free when the copy
    /// began and that another program took meanwhile stays that program's (error 58). The
    /// caller makes sure that the two names are different files. Ctrl-Break checking is as
    /// before on every way out. For a Move, `moved` receives what the source was when it was
    /// opened (for the delete that follows), and the copy and its name are on the disk before
    /// the call returns. Returns the side that a failure concerns.
    CopySide CopyOneFile(const std::string& source, const std::string& destination,
                         std::string& buffer, std::int16_t& stage,
                         dos::FileIdentity* moved = nullptr);

    /// Moves the file `source` to `destination` by renaming it where the file system does so
    /// and the result is the one a copy and a delete of the source would leave (the same file
    /// system, a source that may be deleted, a destination a copy may take or replace): true
    /// when it did, the file then the same file under its new name, on the disk in both
    /// folders. False with no error recorded where a rename is not for this move: the caller
    /// copies instead. A name that was free and that another program took meanwhile stays its
    /// own (error 58, false).
    bool MoveOneFile(const std::string& source, const std::string& destination);

  private:
    // The steps of CopyOneFile, on the state of one call: each records its failure and says
    // whether the next may run.
    struct OneFileCopy;
    bool OpenSource(OneFileCopy& copy);
    bool CreateCopy(OneFileCopy& copy);
    bool CopyBytes(OneFileCopy& copy);
    bool PlaceCopy(OneFileCopy& copy);
    // Closes what is open (a copy never placed is discarded), stores the stage and gives
    // DOS's Ctrl-Break checking back; a critical error there starts it again.
    void CleanUpCopy(OneFileCopy& copy, std::int16_t& stage);

    // The service routines, each with its recovery point after a critical error.
    enum class Service {
        FileCount,
        ReadFileNames,
        ReadFileInfo,
        FullName,
        CopyOneFile,
        MoveOneFile
    };

    // Thrown by `DosCall` after a critical error: work resumes at the recovery point of the
    // running service, whose local state is as it was when the request was issued.
    struct RecoveryPointReached {
        Service service;
    };

    // The library's interrupt 24h handler as DOS calls it.
    class CriticalVector : public dos::CriticalHandler {
      public:
        explicit CriticalVector(FileServices& services) : services_(services) {}
        dos::CriticalAction onCriticalError(std::uint8_t code) override;

      private:
        FileServices& services_;
    };

    // Scans the files that match `names[0]` and hands each find record with its element to
    // `fill`, which returns false to stop (the element is too short). Common to both fillers.
    template <typename Fill>
    void FillElements(Service service, std::vector<std::string>& elements,
                      std::size_t minimumLength, Fill fill);

    void EnterService(Service recoveryPoint);
    void LeaveService();
    // Issues one DOS request (`request` makes it); after a critical error continues at the
    // recovery point instead of returning.
    template <typename Request>
    auto DosCall(Request request) -> decltype(request());
    // Record the error number: the one named, the one of a DOS error code, the one of a
    // critical-error code (errors/dos_mapping.h).
    void Record(errors::ServiceError error);
    void MapDosError(std::uint16_t code);
    void MapCriticalError(std::uint16_t code);
    // The number of a refused create (or placing) of `name`: access denied is told apart by
    // what the name holds (no file 67, a read-only file 87, else 75); other codes as they map.
    errors::ServiceError RefineAccessDenied(std::uint16_t code, std::string_view name);
    dos::CriticalAction CriticalErrorHandler(std::uint8_t code);
    bool LoadSearchName(const std::string& name);
    // The text that a name was copied into for DOS: up to its 0 byte.
    std::string_view SearchText() const;

    dos::Dos& dos_;
    CriticalVector criticalVector_{*this};

    std::int16_t ErrorNumber_ = 0;
    std::uint8_t CriticalErrorFlag_ = 0;
    std::uint8_t DosMajorVersion_ = 0;
    dos::CriticalHandler* SavedCriticalHandler_ = nullptr;
    Service RecoveryPoint_ = Service::FileCount;
    // The current name for a search or a qualification: 1 to 78 characters and a 0 byte.
    std::array<char, 79> SearchName_{};
    // DOS's disk transfer area of the searches.
    dos::FindRecord findRecord_{};
    // Where a qualified name is received: up to 127 characters and a 0 byte.
    std::array<char, 128> qualificationBuffer_{};
};

template <typename Request>
auto FileServices::DosCall(Request request) -> decltype(request()) {
    if constexpr (std::is_void_v<decltype(request())>) {
        request();
        if (CriticalErrorFlag_ != 0) {
            CriticalErrorFlag_ = 0;
            throw RecoveryPointReached{RecoveryPoint_};
        }
    } else {
        auto result = request();
        if (CriticalErrorFlag_ != 0) {
            // The request's own result is discarded, even when DOS reports success.
            CriticalErrorFlag_ = 0;
            throw RecoveryPointReached{RecoveryPoint_};
        }
        return result;
    }
}

}  // namespace filesvc

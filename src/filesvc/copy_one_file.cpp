// Copying one file through the caller's buffer, with the source's date and time.
#include <algorithm>
#include <span>

#include "filesvc/file_services.h"

namespace filesvc {
namespace {

// Longest name handed to DOS by the copy, and so the shortest buffer that can hold one.
constexpr std::size_t kLongestCopyName = 64;

// The most bytes one read or write request can move (its count is a 16-bit register).
constexpr std::size_t kLargestTransfer = 0xFFFF;

// How far the copy got.
constexpr std::int16_t kNothingAttempted = 0;
constexpr std::int16_t kAtSource = 1;
constexpr std::int16_t kAtDestination = 2;

// Writes `name` at the start of `buffer` as NUL-terminated text; false when it is empty or
// too long.
bool PutName(std::string& buffer, const std::string& name) {
    if (name.empty() || name.size() > kLongestCopyName) {
        return false;
    }
    std::copy(name.begin(), name.end(), buffer.begin());
    buffer[name.size()] = '\0';
    return true;
}

// The name as DOS reads it from the buffer: up to its 0 byte.
std::string_view NameText(const std::string& buffer) { return buffer.c_str(); }

std::span<std::uint8_t> Bytes(std::string& buffer, std::size_t count) {
    return {reinterpret_cast<std::uint8_t*>(buffer.data()), count};
}

}  // namespace

CopySide FileServices::CopyOneFile(const std::string& source, const std::string& destination,
                                   std::string& buffer, std::int16_t& stage,
                                   dos::FileIdentity* moved) {
    EnterService(Service::CopyOneFile);
    bool breakChecking = true;
    std::int16_t reached = kNothingAttempted;
    // The side that the request being made works on: a failure concerns that side.
    CopySide working = CopySide::Source;
    dos::Handle sourceHandle = 0;
    dos::Handle destinationHandle = 0;
    dos::DateTime stamp;
    // Steps up to the clean-up; a return goes to the clean-up.
    const auto copy = [&] {
        // No interrupt may end the program between the create and the close.
        breakChecking = DosCall([&] { return dos_.breakChecking(); });
        DosCall([&] { dos_.setBreakChecking(false); });

        if (buffer.size() <= kLongestCopyName) {
            Record(errors::ServiceError::StringTooShort);
            return;
        }

        reached = kAtSource;
        if (!PutName(buffer, source)) {
            Record(errors::ServiceError::BadFileName);
            return;
        }
        const auto opened = DosCall([&] { return dos_.open(NameText(buffer), 0); });
        if (opened.carry) {
            MapDosError(opened.ax);
            return;
        }
        sourceHandle = opened.ax;
        // A copy without the source's date and time would be a copy of another file.
        if (const auto read = DosCall([&] { return dos_.getFileTime(sourceHandle, stamp); });
            read.carry) {
            MapDosError(read.ax);
            return;
        }
        if (moved != nullptr) {
            if (const auto known = DosCall([&] { return dos_.fileIdentity(sourceHandle, *moved); });
                known.carry) {
                MapDosError(known.ax);
                return;
            }
        }

        reached = kAtDestination;
        working = CopySide::Destination;
        if (!PutName(buffer, destination)) {
            Record(errors::ServiceError::BadFileName);
            return;
        }
        // A name that would refuse the finished copy refuses it before anything is written.
        std::uint8_t attributes = 0;
        if (const auto there =
                DosCall([&] { return dos_.getAttributes(NameText(buffer), attributes); });
            !there.carry && (attributes & (dos::attr::kReadOnly | dos::attr::kDirectory)) != 0) {
            Record(RefineAccessDenied(dos::err::kAccessDenied, NameText(buffer)));
            return;
        }
        // The copy goes to a new file beside the destination and takes its name only when it
        // is whole: until then the name holds what it held.
        const auto created = DosCall(
            [&] { return dos_.createCopy(NameText(buffer), sourceHandle, moved != nullptr); });
        if (created.carry) {
            Record(RefineAccessDenied(created.ax, NameText(buffer)));
            return;
        }
        destinationHandle = created.ax;

        const std::size_t transfer = std::min(buffer.size(), kLargestTransfer);
        for (;;) {
            working = CopySide::Source;
            const auto read =
                DosCall([&] { return dos_.read(sourceHandle, Bytes(buffer, transfer)); });
            if (read.carry) {
                MapDosError(read.ax);
                return;
            }
            working = CopySide::Destination;
            if (read.ax == 0) {
                break;
            }
            const auto written =
                DosCall([&] { return dos_.write(destinationHandle, Bytes(buffer, read.ax)); });
            if (written.carry) {
                // With carry set AX is a DOS code, not a count of bytes stored.
                MapDosError(written.ax);
                return;
            }
            if (written.ax < read.ax) {
                Record(errors::ServiceError::DiskFull);
                return;
            }
        }
        if (const auto set = DosCall([&] { return dos_.setFileTime(destinationHandle, stamp); });
            set.carry) {
            MapDosError(set.ax);
            return;
        }
        // Whole and dated, the copy takes its name (on the disk first where it replaces a
        // file, or where a Move deletes its source after this); a name that another program
        // took meanwhile stays its own.
        PutName(buffer, destination);
        if (const auto placed =
                DosCall([&] { return dos_.placeCopy(destinationHandle, moved != nullptr); });
            placed.carry) {
            Record(placed.ax == dos::err::kFileExists ? errors::ServiceError::FileAlreadyExists
                   : placed.ax == dos::err::kInsufficientDiskSpace
                       ? errors::ServiceError::DiskFull
                       : RefineAccessDenied(placed.ax, NameText(buffer)));
            return;
        }
        const dos::Handle handle = destinationHandle;
        destinationHandle = 0;
        if (const auto closed = DosCall([&] { return dos_.close(handle); }); closed.carry) {
            MapDosError(closed.ax);
            return;
        }
    };
    try {
        copy();
    } catch (const RecoveryPointReached&) {
        // The clean-up below sees the handles and the stage as they were.
    }

    // The clean-up runs on every path; a critical error inside it starts it again. Each
    // handle is marked closed before its close is issued, so nothing is closed twice; the
    // close of a copy that never got its name discards it. A critical error there is the one
    // that stands, on the side of the handle being closed.
    CopySide closing = working;
    for (;;) {
        try {
            if (destinationHandle != 0) {
                const dos::Handle handle = destinationHandle;
                destinationHandle = 0;
                closing = CopySide::Destination;
                DosCall([&] { return dos_.close(handle); });
            }
            if (sourceHandle != 0) {
                const dos::Handle handle = sourceHandle;
                sourceHandle = 0;
                closing = CopySide::Source;
                DosCall([&] { return dos_.close(handle); });
            }
            stage = reached;
            DosCall([&] { dos_.setBreakChecking(breakChecking); });
            break;
        } catch (const RecoveryPointReached&) {
            working = closing;
            continue;
        }
    }
    LeaveService();
    return working;
}

}  // namespace filesvc

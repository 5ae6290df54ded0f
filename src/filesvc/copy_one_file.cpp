// Copying one file through the caller's buffer, with the source's date and time.
#include <algorithm>
#include <span>

#include "filesvc/error_tables.h"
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
constexpr std::int16_t kPartialDestination = 3;  // the destination must be deleted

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

void FileServices::CopyOneFile(const std::string& source, const std::string& destination,
                               std::string& buffer, std::int16_t& stage) {
    EnterService(Service::CopyOneFile);
    bool breakChecking = true;
    std::int16_t reached = kNothingAttempted;
    dos::Handle sourceHandle = 0;
    dos::Handle destinationHandle = 0;
    dos::DateTime stamp;
    // Steps up to the clean-up; a return goes to the clean-up.
    const auto copy = [&] {
        // No interrupt may end the program between the create and the close.
        breakChecking = DosCall([&] { return dos_.breakChecking(); });
        DosCall([&] { dos_.setBreakChecking(false); });

        if (buffer.size() <= kLongestCopyName) {
            MapDosError(condition::kStringTooShort);
            return;
        }

        reached = kAtSource;
        if (!PutName(buffer, source)) {
            MapDosError(condition::kBadName);
            return;
        }
        const auto opened = DosCall([&] { return dos_.open(NameText(buffer), 0); });
        if (opened.carry) {
            MapDosError(opened.ax);
            return;
        }
        sourceHandle = opened.ax;
        DosCall([&] { return dos_.getFileTime(sourceHandle, stamp); });

        reached = kAtDestination;
        if (!PutName(buffer, destination)) {
            MapDosError(condition::kBadName);
            return;
        }
        const auto created = DosCall([&] { return dos_.create(NameText(buffer), 0); });
        if (created.carry) {
            MapDosError(RefineAccessDenied(created.ax, NameText(buffer)));
            return;
        }
        destinationHandle = created.ax;

        const std::size_t transfer = std::min(buffer.size(), kLargestTransfer);
        for (;;) {
            const auto read =
                DosCall([&] { return dos_.read(sourceHandle, Bytes(buffer, transfer)); });
            if (read.carry) {
                // A refused read leaves no partial copy behind, as a full disk does not.
                reached = kPartialDestination;
                MapDosError(read.ax);
                break;
            }
            if (read.ax == 0) {
                DosCall([&] { return dos_.setFileTime(destinationHandle, stamp); });
                break;
            }
            const auto written =
                DosCall([&] { return dos_.write(destinationHandle, Bytes(buffer, read.ax)); });
            if (written.carry) {
                // With carry set AX is a DOS code, not a count of bytes stored.
                reached = kPartialDestination;
                MapDosError(written.ax);
                break;
            }
            if (written.ax < read.ax) {
                reached = kPartialDestination;
                MapDosError(condition::kShortWrite);
                break;
            }
        }
    };
    try {
        copy();
    } catch (const RecoveryPointReached&) {
        // The clean-up below sees the handles and the stage as they were.
    }

    // The clean-up runs on every path; a critical error inside it starts it again. Each
    // handle is marked closed before its close is issued, so nothing is closed twice.
    for (;;) {
        try {
            if (sourceHandle != 0) {
                if (destinationHandle != 0) {
                    const dos::Handle handle = destinationHandle;
                    destinationHandle = 0;
                    DosCall([&] { return dos_.close(handle); });
                    if (reached == kPartialDestination) {
                        reached = kAtDestination;
                        PutName(buffer, destination);
                        DosCall([&] { return dos_.deleteFile(NameText(buffer)); });
                    }
                }
                const dos::Handle handle = sourceHandle;
                sourceHandle = 0;
                DosCall([&] { return dos_.close(handle); });
            }
            stage = reached;
            DosCall([&] { dos_.setBreakChecking(breakChecking); });
            break;
        } catch (const RecoveryPointReached&) {
            continue;
        }
    }
    LeaveService();
}

}  // namespace filesvc

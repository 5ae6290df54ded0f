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
constexpr auto kNothingAttempted = static_cast<std::int16_t>(CopyStage::NothingAttempted);
constexpr auto kAtSource = static_cast<std::int16_t>(CopyStage::AtSource);
constexpr auto kAtDestination = static_cast<std::int16_t>(CopyStage::AtDestination);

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

// One call's state, which its steps and its clean-up share.
struct FileServices::OneFileCopy {
    OneFileCopy(const std::string& from, const std::string& to, std::string& through,
                dos::FileIdentity* sourceMoved)
        : source(from), destination(to), buffer(through), moved(sourceMoved) {}

    const std::string& source;
    const std::string& destination;
    std::string& buffer;
    dos::FileIdentity* moved;
    bool breakChecking = true;  ///< DOS's Ctrl-Break checking when the call began
    std::int16_t reached = kNothingAttempted;
    /// The side that the request being made works on: a failure concerns that side.
    CopySide working = CopySide::Source;
    dos::Handle sourceHandle = 0;
    dos::Handle destinationHandle = 0;
    dos::DateTime stamp;
};

CopySide FileServices::CopyOneFile(const std::string& source, const std::string& destination,
                                   std::string& buffer, std::int16_t& stage,
                                   dos::FileIdentity* moved) {
    EnterService(Service::CopyOneFile);
    OneFileCopy copy(source, destination, buffer, moved);
    // Each step records its failure and says whether the next may run; a critical error goes
    // straight to the clean-up.
    try {
        OpenSource(copy) && CreateCopy(copy) && CopyBytes(copy) && PlaceCopy(copy);
    } catch (const RecoveryPointReached&) {
        // The clean-up below sees the handles and the stage as they were.
    }
    CleanUpCopy(copy, stage);
    LeaveService();
    return copy.working;
}

bool FileServices::OpenSource(OneFileCopy& copy) {
    // No interrupt may end the program between the create and the close: one that comes
    // stops the copy between two of its pieces, and ends the program after the clean-up.
    copy.breakChecking = DosCall([&] { return dos_.breakChecking(); });
    DosCall([&] { dos_.setBreakChecking(false); });

    if (copy.buffer.size() <= kLongestCopyName) {
        Record(errors::ServiceError::StringTooShort);
        return false;
    }
    copy.reached = kAtSource;
    if (!PutName(copy.buffer, copy.source)) {
        Record(errors::ServiceError::BadFileName);
        return false;
    }
    const auto opened = DosCall([&] { return dos_.open(NameText(copy.buffer), 0); });
    if (opened.carry) {
        MapDosError(opened.ax);
        return false;
    }
    copy.sourceHandle = opened.ax;
    // A copy without the source's date and time would be a copy of another file.
    if (const auto read = DosCall([&] { return dos_.getFileTime(copy.sourceHandle, copy.stamp); });
        read.carry) {
        MapDosError(read.ax);
        return false;
    }
    if (copy.moved != nullptr) {
        if (const auto known =
                DosCall([&] { return dos_.fileIdentity(copy.sourceHandle, *copy.moved); });
            known.carry) {
            MapDosError(known.ax);
            return false;
        }
    }
    return true;
}

bool FileServices::CreateCopy(OneFileCopy& copy) {
    copy.reached = kAtDestination;
    copy.working = CopySide::Destination;
    if (!PutName(copy.buffer, copy.destination)) {
        Record(errors::ServiceError::BadFileName);
        return false;
    }
    // A name that would refuse the finished copy refuses it before anything is written.
    const std::string_view name = NameText(copy.buffer);
    std::uint8_t attributes = 0;
    if (const auto there = DosCall([&] { return dos_.getAttributes(name, attributes); });
        !there.carry && (attributes & (dos::attr::kReadOnly | dos::attr::kDirectory)) != 0) {
        Record(RefineAccessDenied(dos::err::kAccessDenied, name));
        return false;
    }
    // The copy goes to a new file beside the destination and takes its name only when it is
    // whole: until then the name holds what it held.
    const auto created =
        DosCall([&] { return dos_.createCopy(name, copy.sourceHandle, copy.moved != nullptr); });
    if (created.carry) {
        Record(RefineAccessDenied(created.ax, name));
        return false;
    }
    copy.destinationHandle = created.ax;
    return true;
}

bool FileServices::CopyBytes(OneFileCopy& copy) {
    const std::size_t transfer = std::min(copy.buffer.size(), kLargestTransfer);
    // The kernel moves the bytes while it can; the buffer carries on from where it stopped and
    // meets whatever stopped it, with the results of a copy through the buffer.
    bool inKernel = true;
    for (;;) {
        // The user's Esc or an interrupt signal stops the copy between two pieces of it.
        if (dos_.stopRequested()) {
            Record(errors::ServiceError::UserInterrupt);
            return false;
        }
        copy.working = CopySide::Source;
        if (inKernel) {
            std::uint64_t moved = 0;
            DosCall([&] {
                return dos_.copyInKernel(copy.sourceHandle, copy.destinationHandle, moved);
            });
            inKernel = moved > 0;
            if (inKernel) {
                continue;
            }
        }
        const auto read =
            DosCall([&] { return dos_.read(copy.sourceHandle, Bytes(copy.buffer, transfer)); });
        if (read.carry) {
            MapDosError(read.ax);
            return false;
        }
        copy.working = CopySide::Destination;
        if (read.ax == 0) {
            return true;
        }
        const auto written = DosCall(
            [&] { return dos_.write(copy.destinationHandle, Bytes(copy.buffer, read.ax)); });
        if (written.carry) {
            // With carry set AX is a DOS code, not a count of bytes stored.
            MapDosError(written.ax);
            return false;
        }
        if (written.ax < read.ax) {
            Record(errors::ServiceError::DiskFull);
            return false;
        }
    }
}

bool FileServices::PlaceCopy(OneFileCopy& copy) {
    if (const auto set =
            DosCall([&] { return dos_.setFileTime(copy.destinationHandle, copy.stamp); });
        set.carry) {
        MapDosError(set.ax);
        return false;
    }
    // Whole and dated, the copy takes its name (on the disk first where it replaces a file,
    // or where a Move deletes its source after this); a name that another program took
    // meanwhile stays its own.
    PutName(copy.buffer, copy.destination);
    if (const auto placed =
            DosCall([&] { return dos_.placeCopy(copy.destinationHandle, copy.moved != nullptr); });
        placed.carry) {
        Record(placed.ax == dos::err::kFileExists ? errors::ServiceError::FileAlreadyExists
               : placed.ax == dos::err::kInsufficientDiskSpace
                   ? errors::ServiceError::DiskFull
                   : RefineAccessDenied(placed.ax, NameText(copy.buffer)));
        return false;
    }
    const dos::Handle handle = copy.destinationHandle;
    copy.destinationHandle = 0;
    if (const auto closed = DosCall([&] { return dos_.close(handle); }); closed.carry) {
        MapDosError(closed.ax);
        return false;
    }
    return true;
}

void FileServices::CleanUpCopy(OneFileCopy& copy, std::int16_t& stage) {
    // The clean-up runs on every path; a critical error inside it starts it again. Each
    // handle is marked closed before its close is issued, so nothing is closed twice; the
    // close of a copy that never got its name discards it. A critical error there is the one
    // that stands, on the side of the handle being closed.
    CopySide closing = copy.working;
    for (;;) {
        try {
            if (copy.destinationHandle != 0) {
                const dos::Handle handle = copy.destinationHandle;
                copy.destinationHandle = 0;
                closing = CopySide::Destination;
                DosCall([&] { return dos_.close(handle); });
            }
            if (copy.sourceHandle != 0) {
                const dos::Handle handle = copy.sourceHandle;
                copy.sourceHandle = 0;
                closing = CopySide::Source;
                DosCall([&] { return dos_.close(handle); });
            }
            stage = copy.reached;
            DosCall([&] { dos_.setBreakChecking(copy.breakChecking); });
            return;
        } catch (const RecoveryPointReached&) {
            copy.working = closing;
        }
    }
}

}  // namespace filesvc

// The multi-file copy behind the Copy/Move window's Copy and Move.
#include "copymove/filecopy/filecopy.h"

#include <vector>

#include "errors/numbers.h"
#include "errors/runtime_error.h"

namespace filecopy {
namespace {

constexpr auto kSourceSide = static_cast<std::int16_t>(filesvc::CopySide::Source);
constexpr auto kDestinationSide = static_cast<std::int16_t>(filesvc::CopySide::Destination);

// The one-file copy's stage of a file that is at its destination.
constexpr auto kCopyDone = static_cast<std::int16_t>(filesvc::CopyStage::AtDestination);

// Length of a name element: 8, a point and 3.
constexpr std::size_t kNameElementLength = 12;

// The directory part of a specification: up to and including its last `\` or `:`.
std::string DirectoryPart(const std::string& specification) {
    const auto end = specification.find_last_of("\\:");
    return end == std::string::npos ? std::string() : specification.substr(0, end + 1);
}

// The destination with a `\` after it, unless it is empty or ends in `\` or `:`.
std::string CompletedDirectory(const std::string& destination) {
    if (destination.empty() || destination.back() == '\\' || destination.back() == ':') {
        return destination;
    }
    return destination + '\\';
}

}  // namespace

std::int64_t CopyBufferSize(std::int32_t freeMemory) {
    constexpr std::int32_t kLargestBuffer = 4096;
    constexpr std::int64_t kKeptFree = 612;
    constexpr std::int64_t kUnit = 512;
    if (freeMemory > kLargestBuffer) {
        return kLargestBuffer;
    }
    // In 64 bits, so that the lowest free memory cannot wrap into a large buffer; the
    // division truncates toward zero.
    return (freeMemory - kKeptFree) / kUnit * kUnit;
}

void CopyFiles(filesvc::FileServices& services, dos::Dos& dos, std::string& source,
               std::string& destination, std::int16_t& side, std::int16_t& stage,
               MovedFiles* moved) {
    const std::string sourceDirectory = DirectoryPart(source);
    const std::string destinationDirectory = CompletedDirectory(destination);
    side = kSourceSide;

    const std::int16_t count = services.FileCount(source);
    if (services.ErrPending() != 0) {
        return;
    }
    if (count == 0) {
        services.SetDOSError(errors::ServiceError::FileNotFound);
        return;
    }

    // Every match is listed before the first copy, so the copies never join the list.
    std::vector<std::string> names(static_cast<std::size_t>(count) + 1,
                                   std::string(kNameElementLength, ' '));
    names[0] = source;
    services.ReadFileNames(names);

    const std::int64_t bufferSize = CopyBufferSize(dos.freeStringMemory());
    if (bufferSize < 0) {
        throw errors::RuntimeError(errors::rt::kIllegalFunctionCall);
    }
    std::string buffer(static_cast<std::size_t>(bufferSize), ' ');

    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string sourceName = services.FullName(sourceDirectory + names[i]);
        if (services.ErrPending() != 0) {
            return;
        }
        const std::string destinationName = services.FullName(destinationDirectory + names[i]);
        if (services.ErrPending() != 0) {
            side = kDestinationSide;
            return;
        }
        // Equal names, or two names of one file (a linked folder, a hard link): copying
        // would empty the file before reading it.
        bool sameFile = sourceName == destinationName;
        if (!sameFile) {
            bool linked = false;
            sameFile = !dos.sameFile(sourceName, destinationName, linked).carry && linked;
        }
        if (sameFile) {
            services.SetDOSError(errors::ServiceError::PermissionDenied);
            return;
        }
        // A Move within one file system renames the file: the same file, under its new name.
        if (moved != nullptr) {
            const bool renamed = services.MoveOneFile(sourceName, destinationName);
            if (services.ErrPending() != 0) {
                side = kDestinationSide;
                return;
            }
            if (renamed) {
                stage = kCopyDone;
                moved->renamed.push_back(sourceName);
                continue;
            }
        }
        dos::FileIdentity identity;
        const filesvc::CopySide failed = services.CopyOneFile(
            sourceName, destinationName, buffer, stage, moved != nullptr ? &identity : nullptr);
        if (services.ErrPending() != 0) {
            side = static_cast<std::int16_t>(failed);
            return;
        }
        if (moved != nullptr) {
            moved->copied[sourceName] = identity;
        }
    }
}

}  // namespace filecopy

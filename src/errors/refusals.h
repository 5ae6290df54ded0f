// The refusals: the run-time errors that the file system's state or another program can give
// a request of the windows (a folder gone or unreadable, a drive not ready, a file gone or
// read-only, a read-only file system). The windows show them in a box and the program goes
// on; every other run-time error ends it through the default error report.
#pragma once

#include <array>
#include <span>

#include "errors/numbers.h"

namespace errors {

/// How the file system refuses a change of drive or folder, or a read of a folder: every
/// number that `runtimeErrorFor` gives a `DosRequest::ReadDirectory` (68 invalid drive, 71
/// drive not ready, 75 access refused, 76 path not found).
inline constexpr std::array kFolderRefusals = {rt::kDeviceUnavailable, rt::kDiskNotReady,
                                               rt::kPathFileAccessError, rt::kPathNotFound};

/// How it refuses a delete (Delete's, and Move's of its source): every number that
/// `runtimeErrorFor` gives a `DosRequest::File` (53 no such file, 75 the file cannot be
/// deleted, 70 a read-only file system, 76 a folder on the way gone, 57 a device error, 68
/// and 71 a drive gone or not ready).
inline constexpr std::array kDeleteRefusals = {
    rt::kFileNotFound, rt::kDeviceIoError,       rt::kDeviceUnavailable, rt::kPermissionDenied,
    rt::kDiskNotReady, rt::kPathFileAccessError, rt::kPathNotFound};

/// Whether run-time error `number` is one of `refusals`.
constexpr bool isRefusal(int number, std::span<const int> refusals) {
    for (const int refusal : refusals) {
        if (refusal == number) {
            return true;
        }
    }
    return false;
}

}  // namespace errors

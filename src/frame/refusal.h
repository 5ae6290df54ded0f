// Refusals the program goes on after: a change of drive or folder, or a delete, that the file
// system refused. The user is shown the default report's message for the error in a box, and
// the program keeps running; every other run-time error still ends it through the report.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "forms/error_numbers.h"
#include "forms/toolkit.h"

namespace frame {

/// How the file system refuses a change of drive or folder in a list: 68 invalid drive, 71
/// drive not ready, 75 access refused, 76 path not found.
inline constexpr std::array kFolderRefusals = {
    forms::rt::kDeviceUnavailable, forms::rt::kDiskNotReady, forms::rt::kPathFileAccessError,
    forms::rt::kPathNotFound};
/// How it refuses a delete (Delete's, and Move's of its source): 53 no such file, 75 the file
/// cannot be deleted, 70 a read-only file system, 76 a folder on the way gone, 57 a device
/// error, 68 and 71 a drive gone or not ready.
inline constexpr std::array kDeleteRefusals = {
    forms::rt::kFileNotFound,     forms::rt::kDeviceIoError, forms::rt::kDeviceUnavailable,
    forms::rt::kPermissionDenied, forms::rt::kDiskNotReady,  forms::rt::kPathFileAccessError,
    forms::rt::kPathNotFound};

/// Whether run-time error `number` is one of `refusals`.
bool isRefusal(int number, std::span<const int> refusals);

/// Runs `action`. Returns the number of the run-time error it raised when that is one of
/// `refusals`, 0 when it raised none; any other error goes on unchanged.
int refusalOf(std::span<const int> refusals, const std::function<void()>& action);

/// Shows the default report's message for run-time error `number` in a message box with an
/// OK button and no title, as the copy error box is, and waits for OK.
void showRefusal(forms::Toolkit& toolkit, int number);

/// Shows run-time error `number` as showRefusal does when it is one of `refusals`; returns
/// whether it did.
bool showIfRefusal(forms::Toolkit& toolkit, int number, std::span<const int> refusals);

}  // namespace frame

// What a DOS error code means to the program, by the two rules side by side: the run-time
// error that a window or the toolkit raises for a failed DOS request, and the number that the
// file services record for it. The same code can mean two numbers: the file services tell
// DOS's codes apart one by one, while a request of the toolkit or the program tells apart
// only what its kind of request can meet.
#pragma once

#include <cstdint>

#include "errors/numbers.h"

namespace errors {

/// What the failed request was after. It decides how finely the DOS code is told apart: each
/// kind tells apart what the one before it does, and more.
enum class DosRequest {
    /// Changing the current directory: access denied is 75, everything else 76 "Path not
    /// found".
    ChangeDirectory,
    /// Reading a drive or a directory: also an invalid drive (68) and a drive that is not
    /// ready (71); any other failure means the directory is not there (76).
    ReadDirectory,
    /// Finding or deleting a file: also the file's own errors, 53 for no such file, 70 for a
    /// write-protected disk, 57 for a device error and 75 for any other refusal; a missing
    /// folder on the way stays 76.
    File,
};

/// The run-time error number for DOS error code `code` from a request of kind `request`.
int runtimeErrorFor(std::uint16_t code, DosRequest request);

/// The file services' number for DOS error code `code` (0 to 32 each their own; 33 and more
/// all give `Other`).
ServiceError serviceErrorFor(std::uint16_t code);

/// The file services' number for the critical-error code that DOS hands to the critical-error
/// handler (0 to 12 each their own; 13 and more all give `Other`).
ServiceError serviceErrorForCritical(std::uint16_t code);

}  // namespace errors

// The run-time error that a program gets for a DOS request that failed.
#pragma once

#include <cstdint>

namespace forms {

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

}  // namespace forms

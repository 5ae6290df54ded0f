// The run-time error for a failed DOS request.
#include "forms/dos_error.h"

#include "dos/types.h"
#include "forms/error_numbers.h"

namespace forms {

int runtimeErrorFor(std::uint16_t code, DosRequest request) {
    if (code == dos::err::kAccessDenied) {
        return rt::kPathFileAccessError;
    }
    if (request != DosRequest::ChangeDirectory) {
        if (code == dos::err::kInvalidDrive) {
            return rt::kDeviceUnavailable;
        }
        if (code == dos::err::kNotReady) {
            return rt::kDiskNotReady;
        }
    }
    if (request != DosRequest::File || code == dos::err::kPathNotFound) {
        return rt::kPathNotFound;
    }
    switch (code) {
        case dos::err::kFileNotFound:
        case dos::err::kNoMoreFiles:
            return rt::kFileNotFound;
        case dos::err::kWriteProtect:
            return rt::kPermissionDenied;
        default:
            // Above write-protect lie the codes of the other critical errors and of sharing.
            return code > dos::err::kWriteProtect ? rt::kDeviceIoError : rt::kPathFileAccessError;
    }
}

}  // namespace forms

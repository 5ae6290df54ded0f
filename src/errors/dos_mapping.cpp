// The two rules from a DOS error code to an error number.
#include "errors/dos_mapping.h"

#include <array>

#include "dos/types.h"

namespace errors {
namespace {

using E = ServiceError;

// By DOS error code (0 to 32); the last entry serves every code of 33 or more. The entries
// follow the services' defined table, not the meaning DOS gives each code (the comments):
// from code 19 on the numbers run on in the table's own order, so 19 gives "bad file name"
// (the code the services fail with for a name they cannot take) and 21 gives "disk full".
// Callers and users read these numbers: the order is kept as defined.
constexpr std::array kByDosCode = {
    E::None,                 // 0 no error
    E::Other,                // 1 invalid function number
    E::FileNotFound,         // 2 file not found
    E::PathNotFound,         // 3 path not found
    E::TooManyOpenFiles,     // 4 too many open files
    E::PathFileAccessError,  // 5 access denied
    E::BadFileNameOrNumber,  // 6 invalid handle
    E::Other,                // 7 memory control blocks destroyed
    E::Other,                // 8 insufficient memory
    E::Other,                // 9 invalid memory block address
    E::Other,                // 10 invalid environment
    E::Other,                // 11 invalid format
    E::Other,                // 12 invalid access code
    E::Other,                // 13 invalid data
    E::Other,                // 14 reserved
    E::InvalidDrive,         // 15 invalid drive
    E::PathFileAccessError,  // 16 attempt to remove the current directory
    E::RenameAcrossDisks,    // 17 not the same device
    E::FileNotFound,         // 18 no more files
    E::BadFileName,          // 19 write-protected disk
    E::FileAlreadyExists,    // 20 unknown unit
    E::DiskFull,             // 21 drive not ready
    E::TooManyFiles,         // 22 unknown command
    E::InputPastEndOfFile,   // 23 data error (CRC)
    E::FeatureRemoved,       // 24 bad request structure length
    E::SeekError,            // 25 seek error
    E::UnknownMediaType,     // 26 unknown media type
    E::StringTooShort,       // 27 sector not found
    E::PrinterOutOfPaper,    // 28 printer out of paper
    E::FeatureUnavailable,   // 29 write fault
    E::LockViolation,        // 30 read fault
    E::SharingViolation,     // 31 general failure
    E::ReadOnlyDestination,  // 32 sharing violation
    E::Other,                // 33 and later
};

// By critical-error code (0 to 12); the last entry serves every code of 13 or more.
constexpr std::array kByCriticalCode = {
    E::PermissionDenied,   // 0 write-protected disk
    E::DeviceUnavailable,  // 1 unknown unit
    E::DiskNotReady,       // 2 drive not ready
    E::DeviceIoError,      // 3 unknown command
    E::DeviceIoError,      // 4 data error (CRC)
    E::DeviceIoError,      // 5 bad request structure length
    E::DeviceIoError,      // 6 seek error
    E::DiskMediaError,     // 7 unknown media type
    E::DeviceIoError,      // 8 sector not found
    E::OutOfPaper,         // 9 printer out of paper
    E::DeviceFault,        // 10 write fault
    E::DeviceIoError,      // 11 read fault
    E::DeviceIoError,      // 12 general failure
    E::Other,              // 13 and later: sharing, lock, invalid disk change, ...
};

template <std::size_t N>
ServiceError lookUp(const std::array<ServiceError, N>& table, std::uint16_t code) {
    return table[code < N - 1 ? code : N - 1];
}

}  // namespace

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

ServiceError serviceErrorFor(std::uint16_t code) { return lookUp(kByDosCode, code); }

ServiceError serviceErrorForCritical(std::uint16_t code) { return lookUp(kByCriticalCode, code); }

}  // namespace errors

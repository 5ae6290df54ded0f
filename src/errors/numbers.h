// The error numbers of the program, by name: the run-time errors that a RuntimeError carries
// and the default error report shows, and the file services' own numbers, which the library
// records for its callers to read. Both are the language's one numbering of errors (53 is
// "File not found" in either); DOS's error codes are another numbering, dos::err, and a DOS
// code is never an error number (DOS's 2 "file not found" is error 53, its 3 "path not
// found" is 76). errors/dos_mapping.h holds the rules from one to the other.
#pragma once

#include <cstdint>

namespace errors {

namespace rt {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kUserInterrupt = 18;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kFeatureUnavailable = 73;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kFeatureRemoved = 80;
inline constexpr int kUnprintableError = 255;
inline constexpr int kInvalidScreenMode = 271;
inline constexpr int kNoSuchArrayElement = 340;
inline constexpr int kNotAnArray = 343;
inline constexpr int kArrayIndexRequired = 344;
inline constexpr int kObjectUnloaded = 364;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kInvalidPropertyArrayIndex = 381;
inline constexpr int kFormMinimizedOrMaximized = 384;
inline constexpr int kFormAlreadyDisplayed = 400;
inline constexpr int kModalFormDisplayed = 401;
inline constexpr int kPropertyNotFound = 422;
inline constexpr int kPropertyOrControlNotFound = 423;
inline constexpr int kObjectRequired = 424;
inline constexpr int kInvalidObjectUse = 425;

}  // namespace rt

/// The numbers that the file services record (`FileServices::DOSError`): those with a message
/// by it, the others by what produces them. None is 0, no error.
enum class ServiceError : std::int16_t {
    None = 0,
    /// A copy the user stopped (Esc) or an interrupt signal ended: never shown as an error.
    UserInterrupt = rt::kUserInterrupt,
    DeviceFault = rt::kDeviceFault,
    OutOfPaper = rt::kOutOfPaper,
    BadFileNameOrNumber = rt::kBadFileNameOrNumber,
    FileNotFound = rt::kFileNotFound,
    DeviceIoError = rt::kDeviceIoError,
    FileAlreadyExists = rt::kFileAlreadyExists,
    DiskFull = rt::kDiskFull,
    InputPastEndOfFile = rt::kInputPastEndOfFile,
    BadFileName = rt::kBadFileName,
    TooManyFiles = rt::kTooManyFiles,
    DeviceUnavailable = rt::kDeviceUnavailable,
    PermissionDenied = rt::kPermissionDenied,
    DiskNotReady = rt::kDiskNotReady,
    DiskMediaError = rt::kDiskMediaError,
    FeatureUnavailable = rt::kFeatureUnavailable,
    RenameAcrossDisks = rt::kRenameAcrossDisks,
    PathFileAccessError = rt::kPathFileAccessError,
    PathNotFound = rt::kPathNotFound,
    InvalidDrive = 77,
    TooManyOpenFiles = 78,
    FeatureRemoved = rt::kFeatureRemoved,
    SeekError = 81,
    UnknownMediaType = 82,
    /// A caller's string shorter than the routine needs.
    StringTooShort = 83,
    PrinterOutOfPaper = 84,
    /// A lock violation raised as a critical error (DOS 3 and later).
    LockViolation = 85,
    /// A sharing violation raised as a critical error (DOS 3 and later).
    SharingViolation = 86,
    /// A create refused because the destination is read-only.
    ReadOnlyDestination = 87,
    /// Every other DOS code, and every critical-error code of 13 or more.
    Other = 127,
};

/// The number itself, as `FileServices::DOSError` gives it.
constexpr std::int16_t number(ServiceError error) { return static_cast<std::int16_t>(error); }

}  // namespace errors

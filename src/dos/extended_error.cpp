/*
 * Looks up the class, action and locus for an error code in one switch, so that 59h can tell a
 * program what kind of failure it met and what to try next. Each case sets class and action; the
 * locus starts as the block device and is changed only for handle, request and unknown errors.
 */
#include "dos/extended_error.h"

namespace dos {

namespace {

// Error classes, actions and loci in DOS's numbering.
enum Class : std::uint8_t {
    kOutOfResource = 1,
    kTemporary = 2,
    kAuthorization = 3,
    kHardwareFailure = 5,
    kApplication = 7,
    kNotFound = 8,
    kBadFormat = 9,
    kLocked = 10,
    kMedia = 11,
    kUnknown = 13,
};
enum Action : std::uint8_t {
    kRetry = 1,
    kDelayRetry = 2,
    kUser = 3,
    kAbort = 4,
    kRetryAfterIntervention = 7,
};
enum Locus : std::uint8_t { kLocusUnknown = 1, kBlockDevice = 2 };

}  // namespace

ExtendedError describeError(std::uint16_t code) {
    ExtendedError e;
    e.code = code;
    e.locus = kBlockDevice;
    switch (code) {
        case err::kFileNotFound:
        case err::kPathNotFound:
        case err::kNoMoreFiles:
        case err::kInvalidDrive:
            e.errorClass = kNotFound;
            e.action = kUser;
            break;
        case err::kTooManyOpenFiles:
            e.errorClass = kOutOfResource;
            e.action = kAbort;
            e.locus = kLocusUnknown;
            break;
        case err::kAccessDenied:
        case err::kCurrentDirectory:
            e.errorClass = kAuthorization;
            e.action = kUser;
            break;
        case err::kInvalidFunction:
        case err::kInvalidHandle:
        case err::kInvalidAccessCode:
            e.errorClass = kApplication;
            e.action = kAbort;
            e.locus = kLocusUnknown;
            break;
        case err::kNotSameDevice:
            e.errorClass = kBadFormat;
            e.action = kUser;
            break;
        // Critical errors arrive with their extended code, so they share this switch with plain
        // DOS errors. A drive not ready gives class 11, action 7 and locus 2: someone must step in
        // before a retry can work.
        case err::kWriteProtect:
        case err::kNotReady:
            e.errorClass = kMedia;
            e.action = kRetryAfterIntervention;
            break;
        case err::kWriteFault:
        case err::kReadFault:
        case err::kGeneralFailure:
            e.errorClass = kHardwareFailure;
            e.action = kRetry;
            break;
        case err::kSharingViolation:
        case err::kLockViolation:
            e.errorClass = kLocked;
            e.action = kDelayRetry;
            break;
        // A code without a case still gets a full answer: class 13, action 4 and locus 1, with the
        // code itself kept.
        default:
            e.errorClass = kUnknown;
            e.action = kAbort;
            e.locus = kLocusUnknown;
            break;
    }
    return e;
}

}  // namespace dos

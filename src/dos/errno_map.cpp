/*
 * Turns a host errno into one of three answers: a plain DOS error, a critical error for the
 * handler, or a full disk that a write reports as a short count. The errno picks the case; for
 * full-disk, read-only, I/O and unlisted errors the kind of request then decides within it.
 * Nothing is stored, so the same inputs give the same answer.
 */
#include "dos/errno_map.h"

#include <cerrno>

#include "dos/types.h"

namespace dos {

namespace {

HostFailure dosError(std::uint16_t code) { return {HostFailure::Kind::DosError, code, code}; }

HostFailure criticalError(std::uint8_t code) {
    // 59h numbers critical errors from 19 up, so code 2 goes out with extended code 21;
    // Dos::Impl::perform uses the same sum for an injected fault that names no extended code.
    return {HostFailure::Kind::Critical, code, static_cast<std::uint16_t>(19 + code)};
}

}  // namespace

HostFailure mapHostError(int error, HostOp op, bool lastComponent) {
    switch (error) {
        case ENOENT:
            return dosError(lastComponent ? err::kFileNotFound : err::kPathNotFound);
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dosError(err::kPathNotFound);
        case EACCES:
        case EPERM:
        case EISDIR:
            return dosError(err::kAccessDenied);
        case EMFILE:
        case ENFILE:
            return dosError(err::kTooManyOpenFiles);
        case EBADF:
            return dosError(err::kInvalidHandle);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            // Only a write can answer with a short count; a create or delete that finds no room
            // falls through to access denied.
            if (op == HostOp::Write) {
                return {HostFailure::Kind::DiskFull, 0, 0};
            }
            if (op == HostOp::WriteOut) {
                return criticalError(critical::kWriteFault);
            }
            return dosError(err::kAccessDenied);
        case EROFS:
            if (op == HostOp::Write || op == HostOp::Create || op == HostOp::Delete ||
                op == HostOp::WriteOut) {
                return criticalError(critical::kWriteProtected);
            }
            return dosError(err::kAccessDenied);
        case EIO:
            if (op == HostOp::Read) {
                return criticalError(critical::kReadFault);
            }
            if (op == HostOp::Write || op == HostOp::WriteOut) {
                return criticalError(critical::kWriteFault);
            }
            return criticalError(critical::kGeneralFailure);
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return criticalError(critical::kNotReady);
        case ETXTBSY:
        case EBUSY:
            // The extended code is named outright here, so the locked case of describeError
            // matches it without relying on the sum in criticalError.
            return {HostFailure::Kind::Critical, critical::kSharingViolation,
                    err::kSharingViolation};
        default:
            // A close or commit that fails for a reason of its own still lost the bytes.
            if (op == HostOp::WriteOut) {
                return criticalError(critical::kWriteFault);
            }
            return dosError(err::kAccessDenied);
    }
}

}  // namespace dos

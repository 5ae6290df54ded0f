// The one translation of host errors (errno) into DOS's results.
#pragma once

#include <cstdint>

namespace dos {

/// What kind of request met the host error: it decides the critical-error code of EIO and
/// whether EROFS is a write-protected disk. `WriteOut` is a close or a commit: the bytes were
/// acknowledged before, so a host that finds it cannot store them has met a write fault.
enum class HostOp { Read, Write, Create, Delete, WriteOut, Other };

/// DOS's answer to one host error.
struct HostFailure {
    enum class Kind {
        DosError,  ///< carry set, `code` in AX
        Critical,  ///< a critical error: `code` for the 24h handler, `extended` for 59h
        DiskFull,  ///< a write stored fewer bytes: a short count with carry clear
    };
    Kind kind = Kind::DosError;
    std::uint16_t code = 0;
    std::uint16_t extended = 0;
};

/// Maps `error` met by a request of kind `op`. ENOENT means "file not found" when the last
/// component was missing (`lastComponent`) and "path not found" for a folder on the way.
/// Unlisted errors are refused access (5).
HostFailure mapHostError(int error, HostOp op, bool lastComponent);

}  // namespace dos

// Host errors to DOS's results: DOS codes, critical errors and the full disk.
#include "dos/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "dos/types.h"

namespace dos {
namespace {

// Each row is one call of mapHostError and its three expected results. The same errno appears with
// several operations because the operation helps to choose the result: EROFS is critical for a
// write, create or delete, but plain access denied for Other.
TEST(DosErrnoMap, Table) {
    using K = HostFailure::Kind;
    struct Case {
        int error;
        HostOp op;
        // Tells whether the failing name was the last part of the path. ENOENT gives 2, file not
        // found, when it was, and 3, path not found, when a folder before it is missing.
        bool last;
        K kind;
        // Read this together with the kind: a DOS error code for DosError, the critical code for
        // Critical, and 0 for DiskFull, which is no error to DOS but a short write.
        std::uint16_t code;
        // The value for 59h. It equals the code for a DosError and is the critical code plus 19
        // for a Critical one, so 11 gives 30 and 13 gives 32, written 0x20.
        std::uint16_t extended;
    };
    const Case cases[] = {
        {ENOENT, HostOp::Other, true, K::DosError, 2, 2},
        {ENOENT, HostOp::Other, false, K::DosError, 3, 3},
        {ENOTDIR, HostOp::Other, true, K::DosError, 3, 3},
        {ENAMETOOLONG, HostOp::Create, true, K::DosError, 3, 3},
        {EACCES, HostOp::Create, true, K::DosError, 5, 5},
        {EPERM, HostOp::Delete, true, K::DosError, 5, 5},
        {EISDIR, HostOp::Write, true, K::DosError, 5, 5},
        {EMFILE, HostOp::Other, true, K::DosError, 4, 4},
        {ENFILE, HostOp::Other, true, K::DosError, 4, 4},
        {EBADF, HostOp::Read, true, K::DosError, 6, 6},
        {ENOSPC, HostOp::Write, true, K::DiskFull, 0, 0},
        {EDQUOT, HostOp::Write, true, K::DiskFull, 0, 0},
        {EFBIG, HostOp::Write, true, K::DiskFull, 0, 0},
        {EROFS, HostOp::Write, true, K::Critical, 0, 19},
        {EROFS, HostOp::Create, true, K::Critical, 0, 19},
        {EROFS, HostOp::Delete, true, K::Critical, 0, 19},
        {EROFS, HostOp::Other, true, K::DosError, 5, 5},
        {EIO, HostOp::Read, true, K::Critical, 11, 30},
        {EIO, HostOp::Write, true, K::Critical, 10, 29},
        {EIO, HostOp::Other, true, K::Critical, 12, 31},
        {ENXIO, HostOp::Other, true, K::Critical, 2, 21},
        {ENODEV, HostOp::Read, true, K::Critical, 2, 21},
        {ENOMEDIUM, HostOp::Other, true, K::Critical, 2, 21},
        {ETXTBSY, HostOp::Create, true, K::Critical, 13, 0x20},
        {EBUSY, HostOp::Delete, true, K::Critical, 13, 0x20},
        {EINVAL, HostOp::Other, true, K::DosError, 5, 5},
        // A close or commit that fails lost bytes that were acknowledged: a write fault.
        {ENOSPC, HostOp::WriteOut, true, K::Critical, 10, 29},
        {EDQUOT, HostOp::WriteOut, true, K::Critical, 10, 29},
        {EFBIG, HostOp::WriteOut, true, K::Critical, 10, 29},
        {EIO, HostOp::WriteOut, true, K::Critical, 10, 29},
        {EINTR, HostOp::WriteOut, true, K::Critical, 10, 29},
        {EROFS, HostOp::WriteOut, true, K::Critical, 0, 19},
        {EBADF, HostOp::WriteOut, true, K::DosError, 6, 6},
    };
    for (const Case& c : cases) {
        HostFailure f = mapHostError(c.error, c.op, c.last);
        // The errno is printed because every row fails at the same source line.
        EXPECT_EQ(f.kind, c.kind) << c.error;
        EXPECT_EQ(f.code, c.code) << c.error;
        EXPECT_EQ(f.extended, c.extended) << c.error;
    }
}

}  // namespace
}  // namespace dos

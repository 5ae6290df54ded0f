// The baseline of the copy figures: a plain read()/write() loop on raw file descriptors, which
// writes every byte it reads (a hole's zeros too) to a new file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "dos/host_io.h"

namespace bench {

/// Copies `from` to a new file `to` in `unit`-byte reads and writes; the bytes copied, or -1
/// when a file cannot be opened or a read or write fails or falls short.
inline long long rawCopy(const char* from, const char* to, std::size_t unit = 4096) {
    const dos::host::FileDescriptor in(::open(from, O_RDONLY | O_CLOEXEC));
    dos::host::FileDescriptor out(::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!in.valid() || !out.valid()) {
        return -1;
    }
    std::vector<char> buffer(unit);
    long long copied = 0;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0) {
            break;
        }
        if (n < 0 || ::write(out.get(), buffer.data(), static_cast<std::size_t>(n)) != n) {
            return -1;
        }
        copied += n;
    }
    return out.close() == 0 ? copied : -1;
}

}  // namespace bench

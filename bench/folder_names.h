// The folders of many empty files that the benchmarks of huge folders share: how their files
// are named, writing them, and waiting until the layer treats such a folder as settled.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "dos/host_io.h"

namespace bench {

/// How the files of a folder are named.
enum class Naming {
    /// F0000001 ... : valid 8.3 names, which need no alias.
    Plain,
    /// 0000001.Data ... : every name needs an alias, and many share their first six
    /// characters, as in the folders of cameras, logs and mail.
    SharedBasis,
};

/// The name of file `number` (from 1) of a folder named `naming`.
inline std::string fileName(Naming naming, long long number) {
    char name[32];
    std::snprintf(name, sizeof name, naming == Naming::Plain ? "F%07lld" : "%07lld.Data", number);
    return name;
}

/// How a row names a naming: its first name and what it is.
inline std::string namingText(Naming naming) {
    return naming == Naming::Plain ? "plain 8.3 names (F0000001...)"
                                   : "names sharing one basis (0000001.Data...)";
}

/// Creates the empty files 1 to `count` of `naming` in `folder` (which must exist and hold
/// none of them). False, with the reason on stderr, when one cannot be created.
inline bool writeFiles(const std::filesystem::path& folder, Naming naming, long long count) {
    const dos::host::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        std::perror(folder.c_str());
        return false;
    }
    for (long long i = 1; i <= count; ++i) {
        const std::string name = fileName(naming, i);
        const dos::host::FileDescriptor file(
            ::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!file.valid()) {
            std::perror(name.c_str());
            return false;
        }
    }
    return true;
}

/// Waits until the folder's change time lies 2.2 s behind the clock: the layer reads a folder
/// changed in the last two seconds again on each use, which a folder not just written is not.
inline void waitUntilSettled(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return;
    }
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_ctim.tv_sec) +
            std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
    const auto settled = changed + std::chrono::milliseconds(2200);
    if (settled > std::chrono::system_clock::now()) {
        std::this_thread::sleep_until(settled);
    }
}

}  // namespace bench

// CopyFiles of a large file on a file system that shares blocks between files (XFS made with
// reflink), against cp of the same file on the same file system in the same run: the program
// asks the kernel to share every block of the source (FICLONE) as cp does, so that the copy
// costs some milliseconds and next to no room whatever the size.
//  - the time: medians of runs that alternate between the program and cp, both copies removed
//    and the file system synced before each run;
//  - the new blocks of one copy: the file system's free blocks before and after one copy of
//    each, on the freshly made file system, each read after a syncfs (which writes out any
//    delayed allocation, so that a copy of real blocks could not hide in a reservation). It
//    counts whatever the copy took, the data and the file system's own records of the sharing
//    alike, so that it is an upper bound on the copy's own new blocks.
// The XFS image is a sparse file in a temporary folder, attached to a loop device and mounted
// in a folder beside it, C: and D: folders on it; the mount and the loop device go however
// the run ends (an interrupt, a hang-up or a termination is held until the next step and then
// ends the run the same way). Needs root, loop devices, the kernel's XFS and mkfs.xfs
// (xfsprogs): without them both rows read FAILED, with the reason on the line before.
//   bench_filesvc_reflink [--size_mib=512] [--runs=11]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "dos/host_io.h"
#include "figure.h"
#include "filesvc/file_services.h"
#include "measure.h"
#include "support/file_system_image.h"

extern char** environ;

namespace filesvc_bench {
namespace {

using dos::host::FileDescriptor;

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

// The signals that end a run early; they are held (blocked) for the whole run, and asked for
// between its steps, so that every mount and loop device is given back before the end.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

bool endAsked() {
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0) {
        return false;
    }
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// Runs a command to its end, the ending signals neither held nor ignored in it; its status
// as a shell gives it (127: it could not be started).
int run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t ending = endingSignals();
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return 127;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The program's parts a copy goes through: the DOS layer on the folders and the library.
class Program {
  public:
    explicit Program(std::vector<dos::Drive> drives) : dos_(std::move(drives), 'C'), files_(dos_) {}

    bool copyFiles(std::string source, std::string destination) {
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(files_, dos_, source, destination, side, stage, nullptr);
        return files_.ErrPending() == 0;
    }

  private:
    dos::Dos dos_;
    filesvc::FileServices files_;
};

// Writes `bytes` of data that differ from block to block, and puts them on the disk.
bool writeData(const fs::path& path, std::uint64_t bytes) {
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return false;
    }
    std::vector<char> chunk(1 << 20);
    for (std::uint64_t at = 0; at < bytes; at += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>(i * 7 + i / 4096 + at / chunk.size());
        }
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - at));
        if (::write(fd.get(), chunk.data(), piece) != static_cast<ssize_t>(piece)) {
            return false;
        }
    }
    return ::fsync(fd.get()) == 0;
}

double seconds(const std::function<bool()>& body, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = body() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The image, its loop device, its mount and the C: and D: folders on it, with the source
// written; `refused` says why any of it could not be made.
struct XfsPlace {
    explicit XfsPlace(std::uint64_t imageBytes) {
        if (::geteuid() != 0) {
            refused = "loop devices and mounts need root";
            return;
        }
        {
            const FileDescriptor fd(::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            if (!fd.valid() || ::ftruncate(fd.get(), static_cast<off_t>(imageBytes)) != 0) {
                refused = why("the image cannot be made");
                return;
            }
        }
        const int made = run({"mkfs.xfs", "-q", "-f", "-m", "reflink=1", image.string()});
        if (made != 0) {
            refused = made == 127
                          ? "no mkfs.xfs (xfsprogs)"
                          : "mkfs.xfs -m reflink=1 failed (status " + std::to_string(made) + ")";
            return;
        }
        loop.emplace(image);
        if (loop->refused()) {
            refused = loop->refused();
            return;
        }
        fs::create_directory(top);
        if (::mount(loop->path().c_str(), top.c_str(), "xfs", 0, nullptr) != 0) {
            refused = errno == ENODEV ? "the kernel has no xfs (its module)"
                                      : why("the xfs mount was refused");
            return;
        }
        mount.emplace(top, false);
        fs::create_directory(top / "C");
        fs::create_directory(top / "D");
        root = FileDescriptor(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid()) {
            refused = why("the mounted file system cannot be opened");
        }
    }

    /// Puts everything written on the disk; false when it cannot.
    bool sync() const { return ::syncfs(root.get()) == 0; }
    /// The free bytes after a sync; nothing when they cannot be read.
    std::optional<std::uint64_t> freeBytes() const {
        struct statvfs st {};
        if (!sync() || ::fstatvfs(root.get(), &st) != 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(st.f_bfree) * st.f_frsize;
    }

    const TempFolder place{"tandril-bench-"};
    const fs::path image = place.path() / "xfs.img";
    const fs::path top = place.path() / "mnt";
    std::optional<test_support::LoopDevice> loop;
    std::optional<test_support::MountedAt> mount;
    FileDescriptor root;
    std::optional<std::string> refused;
};

// The rows, measured; false (the rows FAILED, the reason printed first) when they could not
// be.
bool measureReflink(long long mib, int runs, const bench::Row& row, const bench::Row& blocksRow,
                    const std::function<bool(const std::string&)>& failed) {
    const auto size = static_cast<std::uint64_t>(mib) << 20;
    // Room for the source and a full copy of it besides, should the blocks not be shared.
    const std::uint64_t imageBytes = std::max<std::uint64_t>(2ull << 30, size * 3);
    const XfsPlace xfs(imageBytes);
    if (xfs.refused) {
        return failed(*xfs.refused);
    }
    const fs::path source = xfs.top / "C" / "BIG.DAT";
    const fs::path copy = xfs.top / "D" / "BIG.DAT";
    const fs::path cpCopy = xfs.top / "D" / "cp.dat";
    if (!writeData(source, size) || !xfs.sync()) {
        return failed(why("the source cannot be written"));
    }
    Program program({{'C', xfs.top / "C"}, {'D', xfs.top / "D"}});
    const std::function<bool()> programCopy = [&] {
        return program.copyFiles("C:\\BIG.DAT", "D:\\");
    };
    const std::function<bool()> cp = [&] {
        return run({"cp", source.string(), cpCopy.string()}) == 0;
    };
    const auto removeCopies = [&] {
        std::error_code ignored;
        fs::remove(copy, ignored);
        fs::remove(cpCopy, ignored);
        return xfs.sync();
    };

    // The new blocks: one copy of each on the fresh file system, the program's first.
    const auto newBytes = [&](const std::function<bool()>& body) -> std::optional<double> {
        const auto before = xfs.freeBytes();
        const bool copied = body();
        const auto after = xfs.freeBytes();
        if (!copied || !before || !after) {
            return std::nullopt;
        }
        return static_cast<double>(*before) - static_cast<double>(*after);
    };
    const auto programNew = newBytes(programCopy);
    const bool same = programNew && run({"cmp", "-s", source.string(), copy.string()}) == 0;
    const auto cpNew = newBytes(cp);
    if (!programNew || !cpNew) {
        return failed("a copy failed, or the free blocks could not be read");
    }
    if (!same) {
        return failed("the program's copy differs from its source");
    }

    bool ok = removeCopies();
    std::vector<double> programs;
    std::vector<double> cps;
    for (int i = 0; ok && i < 2 * runs; ++i) {
        if (endAsked()) {
            return failed("the timed copies were not all made");
        }
        const bool programFirst = i / 2 % 2 == 0;
        const bool programNow = (i % 2 == 0) == programFirst;
        (programNow ? programs : cps).push_back(seconds(programNow ? programCopy : cp, ok));
        ok = removeCopies() && ok;
    }
    if (!ok) {
        return failed("a copy failed, or the file system could not be synced");
    }
    const double programMedian = bench::median(programs);
    const double cpMedian = bench::median(cps);
    std::printf(
        "copy of %lld MiB on XFS with reflink: program %.3f ms, cp %.3f ms (medians of %d); new "
        "blocks: program %.1f KiB, cp %.1f KiB\n",
        mib, programMedian * 1e3, cpMedian * 1e3, runs, *programNew / 1024.0, *cpNew / 1024.0);
    row.print(true, programMedian / cpMedian);
    return blocksRow.print(true, 100.0 * std::max(0.0, *programNew) / static_cast<double>(size));
}

bool reflinkFigures(long long mib, int runs) {
    const bench::Row row{
        "Copy of a " + bench::sizeText(mib) + " file on an XFS loop image with reflink",
        "cp of the same file on the same image", "at most 3"};
    const bench::Row blocksRow{"new blocks of that copy (% of its size)", "none", "at most 1"};
    // An ending signal held meanwhile may have stopped the step that failed: it is named.
    const auto failed = [&](const std::string& reason) {
        std::printf("%s%s\n", reason.c_str(),
                    endAsked() ? " (the run was asked to end meanwhile)" : "");
        row.print(false, 0.0);
        return blocksRow.print(false, 0.0);
    };
    try {
        return measureReflink(mib, runs, row, blocksRow, failed);
    } catch (const std::exception& error) {
        // Thrown past the measurement: the mount and the loop device are given back on the way.
        return failed(error.what());
    }
}

}  // namespace
}  // namespace filesvc_bench

int main(int argc, char** argv) {
    using namespace filesvc_bench;
    const long long mib = takeFlag(argc, argv, "size_mib", 512);
    const int runs = static_cast<int>(takeFlag(argc, argv, "runs", 11));
    const sigset_t ending = endingSignals();
    ::sigprocmask(SIG_BLOCK, &ending, nullptr);
    const bool measured = reflinkFigures(mib, runs);
    return endAsked() ? 130 : measured ? 0 : 1;
}

// The program's Copy of a large file as a user makes it, on a pseudo-terminal: from the key
// press that starts the Copy to a complete copy (all its bytes there and the source's time
// set), against cp of the same file in the same run (medians of runs that alternate), with
// the program's peak memory during the copy.
//   bench_copy_keys PROGRAM [--size_mib=1024] [--runs=5]
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "figure.h"
#include "measure.h"
#include "pty_run.h"
#include "support/host_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void makeFile(const fs::path& path, long long bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 7 + i / 4096);
    }
    for (long long left = bytes; left > 0; left -= static_cast<long long>(chunk.size())) {
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
            break;
        }
    }
    ::close(fd);
}

// All the bytes there and the source's modification time set: the copy is complete.
bool complete(const fs::path& copy, const struct stat& source) {
    struct stat st {};
    return ::stat(copy.c_str(), &st) == 0 && st.st_size == source.st_size &&
           st.st_mtim.tv_sec == source.st_mtim.tv_sec &&
           st.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
}

double cpSeconds(const fs::path& from, const fs::path& to) {
    std::string cp = "cp";
    std::string a = from.string();
    std::string b = to.string();
    char* args[] = {cp.data(), a.data(), b.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, args, environ) != 0 ||
        waitpid(child, &status, 0) != child || status != 0) {
        return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [--size_mib=N] [--runs=N]\n", argv[0]);
        return 2;
    }
    char program[PATH_MAX];
    if (::realpath(argv[1], program) == nullptr) {
        std::fprintf(stderr, "no program at %s\n", argv[1]);
        return 1;
    }
    const long long mib = bench::flag(argc, argv, "size_mib", 1024);
    const int runs = static_cast<int>(bench::flag(argc, argv, "runs", 5));
    const bench::Row copyRow{
        "the program's Copy of " + bench::sizeText(mib) + ", key press to complete file", "cp",
        "at most 1.0"};
    const bench::Row memoryRow{"peak memory of that copy (MiB)", "none", "at most 64 MiB"};
    // A run that did not complete, or a peak memory that could not be read, fails both rows.
    const auto failed = [&] {
        copyRow.print(false, 0.0);
        memoryRow.print(false, 0.0);
        return 1;
    };
    const test_support::TempFolder place("tandril-bench-");
    const fs::path source = place.path() / "BIG.DAT";
    const fs::path copy = place.path() / "DEST" / "BIG.DAT";
    const fs::path cpCopy = place.path() / "cp.dat";
    fs::create_directories(place.path() / "DEST");
    makeFile(source, mib << 20);
    struct stat sourceStat {};
    ::stat(source.c_str(), &sourceStat);

    // BIG.DAT from the file list (Tab, Home, Enter), DEST opened in the Copy/Move window
    // (Down, Enter), then Alt+C, timed; Alt+X ends the program.
    const std::vector<std::string>& steps = terminal_bench::kCopyFirstFileIntoFirstFolder;
    std::vector<double> programs;
    std::vector<double> cps;
    long peakKib = 0;
    for (int i = 0; i < 2 * runs; ++i) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        fs::remove(cpCopy, ignored);
        ::sync();
        if ((i % 2 == 0) == (i / 2 % 2 == 0)) {
            const auto run = terminal_bench::runKeysOnPty(
                {program}, "xterm-256color", place.path().string(), steps,
                [&] { return complete(copy, sourceStat); }, "\x1bx", 150,
                std::chrono::seconds(120));
            if (run.timed.count() < 0 || run.status != 0) {
                std::fprintf(stderr, "the program's copy did not complete (status %d)\n",
                             run.status);
                return failed();
            }
            if (run.peakKib <= 0) {
                std::fprintf(stderr, "the program's peak memory could not be read\n");
                return failed();
            }
            programs.push_back(std::chrono::duration<double>(run.timed).count());
            peakKib = std::max(peakKib, run.peakKib);
        } else {
            const double seconds = cpSeconds(source, cpCopy);
            if (seconds < 0) {
                std::fprintf(stderr, "cp failed\n");
                return failed();
            }
            cps.push_back(seconds);
        }
    }
    std::printf(
        "copy of %lld MiB: the program from Alt+C %.3f s, cp %.3f s (medians of %d); "
        "the program's peak memory %.1f MiB\n",
        mib, bench::median(programs), bench::median(cps), runs, peakKib / 1024.0);
    copyRow.print(true, bench::median(programs) / bench::median(cps));
    memoryRow.print(true, static_cast<double>(peakKib) / 1024.0);
    return 0;
}

// The copy routine where the DOS layer's buffers and folder tables decide its speed, each
// against its baseline in the same run (medians of runs that alternate between the two):
//  - a Move of a large file to another folder of the same file system (CopyFiles with the copy
//    committed to the disk, then the Move's delete of the source) against cp, a sync of the
//    copy and rm;
//  - CopyFiles of a file of a few GiB that holds only a few MiB of data against cp, with the
//    storage each copy takes;
//  - CopyFiles of one file into a folder of many entries, then its delete, against the same
//    into an empty folder.
//   bench_filesvc_transfer [--size_mib=1024] [--sparse_gib=5] [--files=100000] [--runs=5]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "figure.h"
#include "filesvc/file_services.h"
#include "forms/error.h"
#include "frame/file_delete.h"

extern char** environ;

namespace filesvc_bench {
namespace {

double seconds(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// `runs` pairs, the order of the two sides alternating; `before` runs untimed ahead of each.
std::pair<double, double> pairedMedians(int runs, const std::function<void()>& before,
                                        const std::function<void()>& measured,
                                        const std::function<void()>& baseline) {
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool first = (side == 0) == (i % 2 == 0);
            before();
            (first ? a : b).push_back(seconds(first ? measured : baseline));
        }
    }
    return {median(a), median(b)};
}

void writeData(int fd, std::uint64_t offset, std::size_t bytes) {
    std::vector<char> chunk(bytes);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 7 + i / 4096 + offset);
    }
    if (::pwrite(fd, chunk.data(), chunk.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(chunk.size())) {
        std::perror("pwrite");
    }
}

void makeFile(const fs::path& path, std::uint64_t size, std::size_t pieces, std::size_t piece) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pieces == 0) {
        for (std::uint64_t at = 0; at < size; at += 1 << 20) {
            writeData(fd, at,
                      static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, size - at)));
        }
    } else {
        for (std::size_t i = 0; i < pieces; ++i) {
            writeData(fd, size / pieces * i, piece);
        }
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            std::perror("ftruncate");
        }
    }
    ::close(fd);
}

std::uint64_t allocated(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

bool run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    return posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && status == 0;
}

void syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fdatasync(fd);
    ::close(fd);
}

void settle(const fs::path& gone) {
    std::error_code ignored;
    fs::remove(gone, ignored);
    ::sync();
}

// The program's parts a copy goes through: the DOS layer on the folders and the library.
class Program {
  public:
    explicit Program(std::vector<dos::Drive> drives) : dos_(std::move(drives), 'C'), files_(dos_) {}

    bool copyFiles(std::string source, std::string destination) {
        return copy(source, destination, nullptr);
    }
    // A Move as the Copy/Move window makes it: each copy committed to the disk before it takes
    // its name, then the very sources copied deleted.
    bool moveFiles(std::string source, std::string destination) {
        std::map<std::string, dos::FileIdentity> copied;
        if (!copy(source, destination, &copied)) {
            return false;
        }
        try {
            return frame::deleteCopiedFiles(dos_, source, copied).empty();
        } catch (const forms::RuntimeError&) {
            return false;
        }
    }
    bool remove(const std::string& path) { return !dos_.deleteFile(path).carry; }
    dos::Dos& dos() { return dos_; }

  private:
    bool copy(std::string& source, std::string& destination,
              std::map<std::string, dos::FileIdentity>* copied) {
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(files_, dos_, source, destination, side, stage, copied);
        return files_.ErrPending() == 0;
    }

    dos::Dos dos_;
    filesvc::FileServices files_;
};

void moveFigure(long long mib, int runs) {
    const TempFolder c("tandril-bench-");
    const TempFolder d("tandril-bench-");
    const fs::path source = c.path() / "BIG.DAT";
    const fs::path moved = d.path() / "BIG.DAT";
    makeFile(source, static_cast<std::uint64_t>(mib) << 20, 0, 0);
    Program program({{'C', c.path()}, {'D', d.path()}});
    bool ok = true;
    const auto [layer, baseline] = pairedMedians(
        runs,
        [&] {
            if (fs::exists(moved)) {
                fs::rename(moved, source);
            }
            ::sync();
        },
        [&] { ok = ok && program.moveFiles("C:\\BIG.DAT", "D:\\"); },
        [&] {
            ok = ok && run({"cp", source.string(), moved.string()});
            syncFile(moved);
            ::unlink(source.c_str());
        });
    if (!ok) {
        std::printf("move: a run failed\n");
        return;
    }
    std::printf("move of %lld MiB: program %.3f s, cp + sync + rm %.3f s (medians of %d)\n", mib,
                layer, baseline, runs);
    bench::printFigure("Move of 1 GiB to another folder, copy synced", "cp + sync of the file + rm",
                       layer / baseline, "at most 1.1");
}

void sparseFigure(long long gib, int runs) {
    const TempFolder c("tandril-bench-");
    const TempFolder d("tandril-bench-");
    const fs::path source = c.path() / "SPARSE.DAT";
    const fs::path copy = d.path() / "SPARSE.DAT";
    const fs::path cpCopy = d.path() / "cp.dat";
    // 64 pieces of 64 KiB, 4 MiB in all, spread evenly.
    makeFile(source, static_cast<std::uint64_t>(gib) << 30, 64, 64 << 10);
    Program program({{'C', c.path()}, {'D', d.path()}});
    bool ok = true;
    std::uint64_t layerStorage = 0;
    std::uint64_t cpStorage = 0;
    const auto [layer, baseline] = pairedMedians(
        runs,
        [&] {
            settle(copy);
            settle(cpCopy);
        },
        [&] { ok = ok && program.copyFiles("C:\\SPARSE.DAT", "D:\\"); },
        [&] {
            ok = ok && run({"cp", source.string(), cpCopy.string()});
        });
    if (!fs::exists(copy) || !fs::exists(cpCopy)) {
        ok = ok && program.copyFiles("C:\\SPARSE.DAT", "D:\\") &&
             run({"cp", source.string(), cpCopy.string()});
    }
    layerStorage = allocated(copy);
    cpStorage = allocated(cpCopy);
    if (!ok) {
        std::printf("sparse copy: a run failed\n");
        return;
    }
    std::printf(
        "copy of %lld GiB holding 4 MiB: program %.4f s, cp %.4f s (medians of %d); storage: "
        "program %.2f MiB, cp %.2f MiB, source %.2f MiB\n",
        gib, layer, baseline, runs, layerStorage / 1048576.0, cpStorage / 1048576.0,
        allocated(source) / 1048576.0);
    bench::printFigure("copy of a 5 GiB file holding 4 MiB of data", "cp", layer / baseline,
                       "at most 2");
    bench::printFigure("storage of that copy", "storage of cp's copy",
                       cpStorage > 0 ? static_cast<double>(layerStorage) / cpStorage : 0.0,
                       "1 (the same)");
}

void bigFolderFigure(long long files, int runs) {
    const TempFolder c("tandril-bench-");
    const TempFolder big("tandril-bench-");
    const TempFolder empty("tandril-bench-");
    makeFile(c.path() / "ONE.DAT", 1 << 20, 0, 0);
    for (long long i = 0; i < files; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "Long File Name %06lld.Data", i);
        const int fd = ::open((big.path() / name).c_str(), O_WRONLY | O_CREAT, 0644);
        ::close(fd);
    }
    Program program({{'C', c.path()}, {'D', big.path()}, {'E', empty.path()}});
    // Both folders' tables are read once before, as the windows' lists have read them, and
    // the folders are left alone long enough for their tables to be trusted.
    std::vector<dos::DirEntry> entries;
    program.dos().searchDirectory("D:\\", "*.*", dos::EntryKind::Files, entries);
    program.dos().searchDirectory("E:\\", "*.*", dos::EntryKind::Files, entries);
    ::sleep(3);
    bool ok = true;
    const auto copyInto = [&](const char* folder) {
        return [&, folder] {
            const std::string copy = std::string(folder) + "ONE.DAT";
            ok = ok && program.copyFiles("C:\\ONE.DAT", folder) && program.remove(copy);
        };
    };
    const auto [many, none] = pairedMedians(
        runs * 4, [] {}, copyInto("D:\\"), copyInto("E:\\"));
    if (!ok) {
        std::printf("copy into a large folder: a run failed\n");
        return;
    }
    std::printf(
        "copy of 1 MiB and its delete: into %lld entries %.3f ms, into an empty folder %.3f ms "
        "(medians of %d)\n",
        files, many * 1e3, none * 1e3, runs * 4);
    const std::string figure =
        "copy of one file into a folder of " + std::to_string(files) + " entries";
    bench::printFigure(figure.c_str(), "the same into an empty folder", many / none, "at most 1.2");
}

}  // namespace
}  // namespace filesvc_bench

int main(int argc, char** argv) {
    using namespace filesvc_bench;
    const long long mib = takeFlag(argc, argv, "size_mib", 1024);
    const long long gib = takeFlag(argc, argv, "sparse_gib", 5);
    const long long files = takeFlag(argc, argv, "files", 100000);
    const int runs = static_cast<int>(takeFlag(argc, argv, "runs", 5));
    moveFigure(mib, runs);
    sparseFigure(gib, runs);
    bigFolderFigure(files, runs);
    return 0;
}

// The copy routine where the DOS layer's buffers and folder tables decide its speed, each
// against its baseline in the same run (medians of runs that alternate between the two):
//  - a Move of a large file into another folder of the same file system, a rename, against mv
//    of it, and against the same Move of a 1 MiB file (its cost does not grow with the size);
//  - a Move of a large file to another file system (a tmpfs: CopyFiles with the copy committed
//    to the disk, then the Move's delete of the source) against cp, a sync of the copy and rm;
//  - CopyFiles of a large file onto a file of the same size under the same name (the copy
//    replacing it) against cp over that file and a sync of it;
//  - CopyFiles of a file of a few GiB that holds only a few MiB of data against a plain 4 KiB
//    read/write loop over it, which writes the holes' zeros too, with the storage of the copy
//    against that of cp's copy;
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
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "errors/runtime_error.h"
#include "figure.h"
#include "filesvc/file_services.h"
#include "frame/file_delete.h"
#include "raw_copy.h"
#include "support/other_file_system.h"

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

bool syncFile(const fs::path& path) {
    const dos::host::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::fdatasync(fd.get()) == 0;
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
        filecopy::MovedFiles moved;
        if (!copy(source, destination, &moved)) {
            return false;
        }
        if (moved.copied.empty()) {
            return true;
        }
        try {
            return frame::deleteCopiedFiles(dos_, source, moved.copied).empty();
        } catch (const errors::RuntimeError&) {
            return false;
        }
    }
    bool remove(const std::string& path) { return !dos_.deleteFile(path).carry; }
    dos::Dos& dos() { return dos_; }

  private:
    bool copy(std::string& source, std::string& destination, filecopy::MovedFiles* copied) {
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(files_, dos_, source, destination, side, stage, copied);
        return files_.ErrPending() == 0;
    }

    dos::Dos dos_;
    filesvc::FileServices files_;
};

// A large file in one folder (C:) to be copied or moved under its name into another (D:),
// and the program's parts on the two. D: is in the temporary folders' file system, or in
// `elsewhere` when given.
struct LargeFile {
    /// D: in `elsewhere` when given, else a temporary folder beside C:.
    explicit LargeFile(long long mib, const fs::path* elsewhere = nullptr)
        : size(static_cast<std::uint64_t>(mib) << 20),
          dFolder(elsewhere != nullptr ? *elsewhere : d.path()) {
        makeFile(source, size, 0, 0);
    }

    const std::uint64_t size;
    const TempFolder c{"tandril-bench-"};
    const TempFolder d{"tandril-bench-"};
    const fs::path dFolder;
    const fs::path source = c.path() / "BIG.DAT";
    const fs::path destination = dFolder / "BIG.DAT";
    Program program{{{'C', c.path()}, {'D', dFolder}}};
};

// The same file system's Move: the median of `runs` Moves of the file there and back, as
// the program makes it, and of mv's.
std::pair<double, double> renameMedians(LargeFile& file, int runs, bool& ok) {
    return pairedMedians(
        runs,
        [&] {
            if (fs::exists(file.destination)) {
                fs::rename(file.destination, file.source);
            }
        },
        [&] { ok = ok && file.program.moveFiles("C:\\BIG.DAT", "D:\\"); },
        [&] {
            ok = ok && run({"mv", file.source.string(), file.destination.string()});
        });
}

bool renameFigures(long long mib, int runs) {
    const bench::Row row{
        "Move of " + bench::sizeText(mib) + " into another folder, one file system",
        "mv of the same file", "at most 2"};
    const bench::Row sizeRow{"that Move of " + bench::sizeText(mib), "the same Move of 1 MiB",
                             "at most 2"};
    LargeFile large(mib);
    LargeFile small(1);
    bool ok = true;
    const auto [layer, mv] = renameMedians(large, runs * 4, ok);
    const auto [layerSmall, mvSmall] = renameMedians(small, runs * 4, ok);
    ok = ok && fs::exists(large.destination) != fs::exists(large.source);
    if (ok) {
        std::printf(
            "move within one file system: %lld MiB program %.3f ms, mv %.3f ms; 1 MiB program "
            "%.3f ms, mv %.3f ms (medians of %d)\n",
            mib, layer * 1e3, mv * 1e3, layerSmall * 1e3, mvSmall * 1e3, runs * 4);
    }
    row.print(ok, layer / mv);
    return sizeRow.print(ok, layer / layerSmall);
}

bool moveFigure(long long mib, int runs) {
    const bench::Row row{"Move of " + bench::sizeText(mib) + " to another file system, copy synced",
                         "cp + sync of the file + rm", "at most 1.1"};
    const test_support::OtherFileSystemFolder elsewhere;
    if (elsewhere.refused()) {
        std::printf("%s\n", elsewhere.refused()->c_str());
        return row.print(false, 0.0);
    }
    LargeFile file(mib, &elsewhere.path());
    bool ok = true;
    const auto [layer, baseline] = pairedMedians(
        runs,
        [&] {
            if (fs::exists(file.destination)) {
                ok = ok && run({"mv", file.destination.string(), file.source.string()});
            }
            ::sync();
        },
        [&] { ok = ok && file.program.moveFiles("C:\\BIG.DAT", "D:\\"); },
        [&] {
            ok = ok && run({"cp", file.source.string(), file.destination.string()}) &&
                 syncFile(file.destination) && ::unlink(file.source.c_str()) == 0;
        });
    if (ok) {
        std::printf(
            "move of %lld MiB to a tmpfs: program %.3f s, cp + sync + rm %.3f s (medians of %d)\n",
            mib, layer, baseline, runs);
    }
    return row.print(ok, layer / baseline);
}

// The destination's name holds a file of the source's size before each copy: the first time
// one made for it, then the copy before.
bool copyOverFigure(long long mib, int runs) {
    const bench::Row row{"Copy over an existing " + bench::sizeText(mib) + " file",
                         "cp + sync of that file", "at most 1.1"};
    LargeFile file(mib);
    makeFile(file.destination, file.size, 0, 0);
    bool ok = true;
    const auto [layer, baseline] = pairedMedians(
        runs,
        [&] {
            std::error_code error;
            ok = ok && fs::file_size(file.destination, error) == file.size;
            ::sync();
        },
        [&] { ok = ok && file.program.copyFiles("C:\\BIG.DAT", "D:\\"); },
        [&] {
            ok = ok && run({"cp", file.source.string(), file.destination.string()}) &&
                 syncFile(file.destination);
        });
    std::error_code error;
    ok = ok && fs::file_size(file.destination, error) == file.size;
    if (ok) {
        std::printf(
            "copy of %lld MiB over a file of that size: program %.3f s, cp + sync %.3f s "
            "(medians of %d)\n",
            mib, layer, baseline, runs);
    }
    return row.print(ok, layer / baseline);
}

bool sparseFigure(long long gib, int runs) {
    const bench::Row row{"copy of a " + bench::sizeText(gib * 1024) + " file holding 4 MiB of data",
                         "a plain 4 KiB read/write loop over the same file", "at most 0.1"};
    const bench::Row storageRow{"storage of that copy", "storage of cp's copy", "1 (the same)"};
    const TempFolder c("tandril-bench-");
    const TempFolder d("tandril-bench-");
    const fs::path source = c.path() / "SPARSE.DAT";
    const fs::path copy = d.path() / "SPARSE.DAT";
    const fs::path rawCopy = d.path() / "raw.dat";
    const fs::path cpCopy = d.path() / "cp.dat";
    const auto size = static_cast<std::uint64_t>(gib) << 30;
    // 64 pieces of 64 KiB, 4 MiB in all, spread evenly.
    makeFile(source, size, 64, 64 << 10);
    Program program({{'C', c.path()}, {'D', d.path()}});
    bool ok = true;
    const auto [layer, baseline] = pairedMedians(
        runs,
        [&] {
            settle(copy);
            settle(rawCopy);
        },
        [&] { ok = ok && program.copyFiles("C:\\SPARSE.DAT", "D:\\"); },
        [&] {
            ok = ok &&
                 bench::rawCopy(source.c_str(), rawCopy.c_str()) == static_cast<long long>(size);
        });
    // The storage of one copy of each, made after the timing.
    settle(rawCopy);
    settle(copy);
    ok = ok && program.copyFiles("C:\\SPARSE.DAT", "D:\\") &&
         run({"cp", source.string(), cpCopy.string()});
    const std::uint64_t layerStorage = allocated(copy);
    const std::uint64_t cpStorage = allocated(cpCopy);
    if (!ok) {
        row.print(false, 0.0);
        return storageRow.print(false, 0.0);
    }
    std::printf(
        "copy of %lld GiB holding 4 MiB: program %.4f s, 4 KiB read/write loop %.4f s (medians "
        "of %d); storage: program %.2f MiB, cp %.2f MiB, source %.2f MiB\n",
        gib, layer, baseline, runs, layerStorage / 1048576.0, cpStorage / 1048576.0,
        allocated(source) / 1048576.0);
    row.print(true, layer / baseline);
    return storageRow.print(layerStorage > 0 && cpStorage > 0,
                            static_cast<double>(layerStorage) / static_cast<double>(cpStorage));
}

bool bigFolderFigure(long long files, int runs) {
    const bench::Row row{"copy of one file into a folder of " + std::to_string(files) + " entries",
                         "the same into an empty folder", "at most 1.2"};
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
    if (ok) {
        std::printf(
            "copy of 1 MiB and its delete: into %lld entries %.3f ms, into an empty folder %.3f "
            "ms (medians of %d)\n",
            files, many * 1e3, none * 1e3, runs * 4);
    }
    return row.print(ok, many / none);
}

}  // namespace
}  // namespace filesvc_bench

int main(int argc, char** argv) {
    using namespace filesvc_bench;
    const long long mib = takeFlag(argc, argv, "size_mib", 1024);
    const long long gib = takeFlag(argc, argv, "sparse_gib", 5);
    const long long files = takeFlag(argc, argv, "files", 100000);
    const int runs = static_cast<int>(takeFlag(argc, argv, "runs", 5));
    // Every figure runs, and the run fails when any of them could not be measured.
    const bool renamed = renameFigures(mib, runs);
    const bool moved = moveFigure(mib, runs);
    const bool copiedOver = copyOverFigure(mib, runs);
    const bool sparse = sparseFigure(gib, runs);
    const bool bigFolder = bigFolderFigure(files, runs);
    return renamed && moved && copiedOver && sparse && bigFolder ? 0 : 1;
}

// Find first/next over every file of folders of long, mixed-case names (aliases made for
// each), against a plain readdir + fstatat loop over the same folder in the same run: the
// first listing of a folder, a second listing of the unchanged folder (its names cached),
// and resolving single names in the cached folder.
//   bench_dos_listing [--sizes=0 (10,000 and 100,000) | --files=N] [--runs=5]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <thread>

#include "bench_timing.h"
#include "dos/dos.h"
#include "figure.h"

namespace dos_bench {
namespace {

const char* const kWords[] = {"Quarterly", "report", "Invoice", "summary", "Holiday",
                              "Photo",     "draft",  "Budget",  "notes",   "Meeting"};
const char* const kExtensions[] = {".Docx", ".txt", ".JPEG", ".xlsx", ".Md"};

void fillFolder(const std::filesystem::path& folder, long long files) {
    std::mt19937 random(42);
    for (long long i = 0; i < files; ++i) {
        std::string name = std::string(kWords[random() % 10]) + " " + kWords[random() % 10] + " " +
                           std::to_string(i) + kExtensions[random() % 5];
        int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            if (i % 7 == 0) {
                (void)!::write(fd, name.data(), name.size());
            }
            ::close(fd);
        }
    }
}

long long readdirFstatat(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    long long found = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            ++found;
        }
    }
    ::closedir(dir);
    return found;
}

long long listThroughDos(dos::Dos& dos) {
    dos::FindRecord record;
    dos.setDiskTransferArea(&record);
    long long found = 0;
    for (dos::Status s = dos.findFirst("C:\\*.*", 0x27); !s.carry; s = dos.findNext()) {
        ++found;
    }
    return found;
}

void runFolder(long long files, int runs) {
    TempFolder place;
    fillFolder(place.path(), files);
    // Let the folder's change time fall behind the clock, as in a folder not just written
    // (the layer reads a folder changed in the last two seconds again on each use).
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    readdirFstatat(place.path());  // warm the host's caches for both sides alike

    long long baseCount = 0;
    Timings base = timeRuns(runs, [&] { baseCount = readdirFstatat(place.path()); });
    // Each first listing runs on a fresh layer; the layers are dropped after the timing.
    long long firstCount = 0;
    std::vector<std::unique_ptr<dos::Dos>> fresh;
    for (int r = 0; r < runs; ++r) {
        fresh.push_back(
            std::make_unique<dos::Dos>(std::vector<dos::Drive>{{'C', place.path()}}, 'C'));
    }
    int used = 0;
    Timings first = timeRuns(runs, [&] { firstCount = listThroughDos(*fresh[used++]); });
    fresh.clear();
    dos::Dos cached({{'C', place.path()}}, 'C');
    listThroughDos(cached);
    long long secondCount = 0;
    Timings second = timeRuns(runs, [&] { secondCount = listThroughDos(cached); });

    // Resolving one name in the cached folder, against one fstatat of a host name.
    std::vector<std::string> dosNames;
    std::vector<std::string> hostNames;
    {
        dos::FindRecord record;
        cached.setDiskTransferArea(&record);
        int n = 0;
        for (dos::Status s = cached.findFirst("C:\\*.*", 0x27); !s.carry && n < 1000;
             s = cached.findNext(), ++n) {
            if (n % 10 == 0) {
                dosNames.push_back("C:\\" + record.name());
                hostNames.push_back(cached.hostPath(dosNames.back())->filename().string());
            }
        }
    }
    int folderFd = ::open(place.path().c_str(), O_RDONLY | O_DIRECTORY);
    Timings statOne = timeRuns(runs, [&] {
        for (int k = 0; k < 100; ++k) {
            for (const auto& name : hostNames) {
                struct stat st {};
                ::fstatat(folderFd, name.c_str(), &st, 0);
            }
        }
    });
    ::close(folderFd);
    Timings resolveOne = timeRuns(runs, [&] {
        for (int k = 0; k < 100; ++k) {
            for (const auto& name : dosNames) {
                std::uint8_t attributes = 0;
                cached.getAttributes(name, attributes);
            }
        }
    });
    double lookups = 100.0 * static_cast<double>(dosNames.size());

    double n = static_cast<double>(files);
    auto line = [&](const char* what, const Timings& t) {
        std::printf("  %-22s median %8.3f ms  best %8.3f ms  %6.3f us/entry", what,
                    t.median() * 1e3, t.best() * 1e3, t.best() * 1e6 / n);
    };
    std::printf("folder of %lld files (%lld listed; baseline %lld, second %lld), %d runs each\n",
                files, firstCount, baseCount, secondCount, runs);
    line("readdir + fstatat", base);
    std::printf("\n");
    line("first listing (DOS)", first);
    std::printf("  ratio median %.2f best %.2f\n", first.median() / base.median(),
                first.best() / base.best());
    line("second listing (DOS)", second);
    std::printf("  ratio median %.2f best %.2f\n", second.median() / base.median(),
                second.best() / base.best());
    std::printf("  resolve one name       %.3f us  (one fstatat %.3f us)  ratio %.2f\n",
                resolveOne.best() * 1e6 / lookups, statOne.best() * 1e6 / lookups,
                resolveOne.best() / statOne.best());
    const std::string size = std::to_string(files) + " names";
    bench::printFigure(("DOS listing with aliases, " + size).c_str(), "readdir + fstatat loop",
                       first.median() / base.median(), "at most 1.5");
    bench::printFigure(("DOS listing again, unchanged folder, " + size).c_str(),
                       "readdir + fstatat loop", second.median() / base.median(), "at most 1.2");
}

}  // namespace
}  // namespace dos_bench

int main(int argc, char** argv) {
    using namespace dos_bench;
    int runs = static_cast<int>(flag(argc, argv, "runs", 5));
    long long files = flag(argc, argv, "files", 0);
    if (files > 0) {
        runFolder(files, runs);
    } else {
        runFolder(10'000, runs);
        runFolder(100'000, runs);
    }
    return 0;
}

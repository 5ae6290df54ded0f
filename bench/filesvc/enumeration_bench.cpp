// FileCount and ReadFileNames (two searches) over a large folder against one readdir and
// fstatat loop over it, in one run.
//   bench_filesvc_enumeration [--files=100000] [benchmark flags]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dos/dos.h"
#include "filesvc/file_services.h"

namespace filesvc_bench {
namespace {

// The folder searched: its files, and how many of them are named A*.DAT.
struct Folder {
    TempFolder place;
    long long files = 0;
    long long matches = 0;
};

void ReaddirFstatat(benchmark::State& state, const Folder* folder) {
    for (auto _ : state) {
        DIR* dir = ::opendir(folder->place.path().c_str());
        long long found = 0;
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
                ++found;
            }
        }
        ::closedir(dir);
        if (found != folder->files) {
            state.SkipWithError("wrong count");
            break;
        }
    }
}

// Both searches of the program, on one DOS object (its folder table cached after the first
// search) or, with `fresh`, on a new one each time (the folder read anew).
void countAndNames(benchmark::State& state, const Folder* folder, bool fresh) {
    auto dos =
        std::make_unique<dos::Dos>(std::vector<dos::Drive>{{'C', folder->place.path()}}, 'C');
    auto services = std::make_unique<filesvc::FileServices>(*dos);
    for (auto _ : state) {
        if (fresh) {
            services.reset();
            dos = std::make_unique<dos::Dos>(std::vector<dos::Drive>{{'C', folder->place.path()}},
                                             'C');
            services = std::make_unique<filesvc::FileServices>(*dos);
        }
        const std::int16_t count = services->FileCount("C:\\A*.DAT");
        std::vector<std::string> names(static_cast<std::size_t>(count) + 1, std::string(12, ' '));
        names[0] = "C:\\A*.DAT";
        services->ReadFileNames(names);
        benchmark::DoNotOptimize(names.data());
        if (services->ErrPending() != 0 || count != folder->matches) {
            state.SkipWithError(("error " + std::to_string(services->DOSError()) + ", count " +
                                 std::to_string(count))
                                    .c_str());
            break;
        }
    }
}

void CountAndNames(benchmark::State& state, const Folder* folder) {
    countAndNames(state, folder, false);
}

void CountAndNamesFresh(benchmark::State& state, const Folder* folder) {
    countAndNames(state, folder, true);
}

}  // namespace
}  // namespace filesvc_bench

int main(int argc, char** argv) {
    using namespace filesvc_bench;
    // A 16-bit count holds at most 32,767 files (more give 0 with error 67), so the
    // specification matches 3 in 10 of the folder's files; both searches still go through
    // the whole folder.
    Folder folder;
    folder.files = takeFlag(argc, argv, "files", 100000);
    folder.matches = std::min(folder.files * 3 / 10, 32767LL);
    for (long long i = 0; i < folder.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%05lld.DAT", i < folder.matches ? 'A' : 'B', i);
        const int fd = ::open((folder.place.path() / name).c_str(), O_WRONLY | O_CREAT, 0644);
        ::close(fd);
    }

    benchmark::RegisterBenchmark("ReaddirFstatat", &ReaddirFstatat, &folder)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CountAndNames", &CountAndNames, &folder)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CountAndNamesFresh", &CountAndNamesFresh, &folder)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfolder of %lld files, %lld of them matching\n", folder.files, folder.matches);
    printRatio("FileCount + ReadFileNames / readdir + fstatat", reporter.seconds("CountAndNames"),
               reporter.seconds("ReaddirFstatat"), 2.5);
    printRatio("FileCount + ReadFileNames, folder read anew / readdir + fstatat",
               reporter.seconds("CountAndNamesFresh"), reporter.seconds("ReaddirFstatat"), 2.5);
    return 0;
}

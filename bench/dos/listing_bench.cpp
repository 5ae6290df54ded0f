// Find first/next over every file of folders of long, mixed-case names (aliases made for
// each), against a plain readdir + fstatat loop over the same folder in the same run: the
// first listing of a folder, a second listing of the unchanged folder (its names cached),
// and resolving single names in the cached folder.
//   bench_dos_listing [--sizes=0 (10,000 and 100,000) | --files=N] [--runs=5]
// With two folders written by bench_make_folder, one of plain 8.3 names and one of the same
// number of names sharing one basis, it measures instead the first listing of each against
// the loop, the one against the other, and the listing again of the unchanged second:
//   bench_dos_listing --plain=FOLDER --shared=FOLDER [--runs=5]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <random>

#include "bench_timing.h"
#include "dos/dos.h"
#include "dos/host_io.h"
#include "figure.h"
#include "folder_names.h"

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

// The regular files of the folder, -1 when it cannot be opened.
long long readdirFstatat(const std::filesystem::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        return -1;
    }
    long long found = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            ++found;
        }
    }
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
    bench::waitUntilSettled(place.path());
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

// What the child of one first listing sends back.
struct ChildListing {
    double seconds = 0.0;
    long long found = -1;
};

// One first listing of `folder` on a fresh layer, timed, in a child process of its own as in
// a program that starts there: nothing of an earlier listing is left in its memory. The
// entries found, -1 when the child failed.
long long timeFirstListing(const std::filesystem::path& folder, Timings& timings) {
    int result[2];
    if (::pipe(result) != 0) {
        return -1;
    }
    const dos::host::FileDescriptor reading(result[0]);
    const pid_t child = [&] {
        const dos::host::FileDescriptor writing(result[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child never returns into the caller's code, also when the layer fails.
            bool sent = false;
            try {
                ChildListing timed;
                dos::Dos fresh({{'C', folder}}, 'C');
                Timings one;
                timeOnce(one, [&] { timed.found = listThroughDos(fresh); });
                timed.seconds = one.seconds.front();
                sent = ::write(writing.get(), &timed, sizeof timed) == sizeof timed;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "first listing: %s\n", e.what());
            }
            ::_exit(sent ? 0 : 1);
        }
        return pid;
    }();
    if (child < 0) {
        return -1;
    }
    ChildListing timed;
    const bool received = ::read(reading.get(), &timed, sizeof timed) == sizeof timed;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    timings.seconds.push_back(timed.seconds);
    return timed.found;
}

// The loop and the first listing of one folder, and the entries each found in every run.
struct FolderTimings {
    Timings base;
    Timings first;
    bool counted = true;  // every run of both found the folder's files
    long long files = -1;

    // One run of each; both must find what the first run of the loop found.
    void run(const std::filesystem::path& folder) {
        long long baseCount = -1;
        timeOnce(base, [&] { baseCount = readdirFstatat(folder); });
        if (files < 0) {
            files = baseCount;
        }
        const long long firstCount = timeFirstListing(folder, first);
        counted = counted && baseCount >= 0 && baseCount == files && firstCount == files;
    }
};

// The first listings of a folder of plain 8.3 names and of one of names sharing one basis
// (the same number of each), run by run in turn, each against the loop; then the listing
// again of the unchanged second folder. A row whose listings did not all find the folder's
// files is printed FAILED, and then 1 is returned.
int runNamings(const std::filesystem::path& plain, const std::filesystem::path& shared, int runs) {
    bench::waitUntilSettled(plain);
    bench::waitUntilSettled(shared);
    // Warm the host's caches for both sides alike.
    const long long files = readdirFstatat(plain);
    const bool sameSize = files > 0 && readdirFstatat(shared) == files;

    const std::string size = std::to_string(files) + " ";
    const bench::Row plainRow{"DOS listing, " + size + bench::namingText(bench::Naming::Plain),
                              "readdir + fstatat loop", "at most 1.5"};
    const bench::Row sharedRow{
        "DOS listing, " + size + bench::namingText(bench::Naming::SharedBasis),
        "readdir + fstatat loop", "at most 1.5"};
    const bench::Row namingRow{"DOS listing, " + size + "names sharing one basis",
                               "DOS listing of " + size + "plain 8.3 names", "at most 1.2"};
    const bench::Row againRow{
        "DOS listing again, unchanged folder, " + size + "names sharing one basis",
        "readdir + fstatat loop", "at most 1.2"};

    FolderTimings plainTimes;
    FolderTimings sharedTimes;
    Timings again;
    bool againCounted = sameSize;
    try {
        for (int r = 0; sameSize && r < runs; ++r) {
            plainTimes.run(plain);
            sharedTimes.run(shared);
        }
        if (sameSize) {
            dos::Dos cached({{'C', shared}}, 'C');
            listThroughDos(cached);
            again = timeRuns(
                runs, [&] { againCounted = listThroughDos(cached) == files && againCounted; });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "listing: %s\n", e.what());
        againCounted = false;
    }
    const bool plainMeasured = sameSize && plainTimes.counted && plainTimes.files == files;
    const bool sharedMeasured = sameSize && sharedTimes.counted && sharedTimes.files == files;

    std::printf("folders of %lld files, %d runs each; medians:\n", files, runs);
    const auto line = [&](const char* what, const Timings& t) {
        std::printf("  %-36s %9.3f ms  %6.3f us/entry\n", what, t.median() * 1e3,
                    t.median() * 1e6 / static_cast<double>(files));
    };
    line("readdir + fstatat, plain names", plainTimes.base);
    line("first listing (DOS), plain names", plainTimes.first);
    line("readdir + fstatat, shared basis", sharedTimes.base);
    line("first listing (DOS), shared basis", sharedTimes.first);
    line("listing again (DOS), shared basis", again);
    const bool all[] = {
        plainRow.print(plainMeasured, plainTimes.first.median() / plainTimes.base.median()),
        sharedRow.print(sharedMeasured, sharedTimes.first.median() / sharedTimes.base.median()),
        namingRow.print(plainMeasured && sharedMeasured,
                        sharedTimes.first.median() / plainTimes.first.median()),
        againRow.print(againCounted, again.median() / sharedTimes.base.median())};
    if (std::find(std::begin(all), std::end(all), false) != std::end(all)) {
        std::fprintf(stderr, "a listing did not find the two folders' %lld files each\n", files);
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace dos_bench

int main(int argc, char** argv) {
    using namespace dos_bench;
    int runs = static_cast<int>(flag(argc, argv, "runs", 5));
    const std::string plain = textFlag(argc, argv, "plain");
    const std::string shared = textFlag(argc, argv, "shared");
    if (!plain.empty() || !shared.empty()) {
        return runNamings(plain, shared, runs);
    }
    long long files = flag(argc, argv, "files", 0);
    if (files > 0) {
        runFolder(files, runs);
    } else {
        runFolder(10'000, runs);
        runFolder(100'000, runs);
    }
    return 0;
}

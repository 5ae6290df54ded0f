// CopyFiles of one large file against the raw 4 KiB read/write loop over the same file, with
// cp of the same file for comparison, and CopyFiles with the progress row drawn (into a
// headless screen) against CopyFiles without it, all in one run.
//   bench_filesvc_copy [--size_mib=1024] [--iterations=3] [--pairs=6] [benchmark flags]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "copymove/copy_progress.h"
#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "figure.h"
#include "filesvc/file_services.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"
#include "raw_copy.h"

extern char** environ;

namespace filesvc_bench {
namespace {

struct Setup {
    TempFolder source;
    TempFolder destination;
    fs::path sourceFile;
    fs::path destinationFile;
};

void makeSourceFile(const fs::path& path, long long bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 7 + i / 4096);
    }
    for (long long left = bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<long long>(left, chunk.size()));
        if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) {
            break;
        }
        left -= static_cast<long long>(n);
    }
    ::close(fd);
}

// Each copy starts without a destination and with no dirty pages of the one before.
void resetDestination(benchmark::State& state, const Setup* setup) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(setup->destinationFile, ignored);
    ::sync();
    state.ResumeTiming();
}

void RawLoop(benchmark::State& state, const Setup* setup) {
    for (auto _ : state) {
        resetDestination(state, setup);
        if (bench::rawCopy(setup->sourceFile.c_str(), setup->destinationFile.c_str()) < 0) {
            state.SkipWithError("the raw copy failed");
            break;
        }
    }
}

// The program's parts that a copy of the file goes through: the DOS layer on the two folders,
// the library's state, and a toolkit on a headless screen for the progress row.
class Copier {
  public:
    explicit Copier(const Setup* setup)
        : dos_({{'C', setup->source.path()}, {'D', setup->destination.path()}}, 'C'),
          services_(dos_),
          toolkit_(std::make_unique<forms::HeadlessBackend>(), dos_) {}

    // CopyFiles of the file, with the progress row shown as the Copy/Move window shows it
    // when `withProgress` (drawn into the headless screen, so that the figure is the
    // observer's and the drawing's cost, not a terminal's). The DOS error, or 0.
    int copy(bool withProgress) {
        std::string source = "C:\\BIG.DAT";
        std::string destination = "D:\\";
        std::int16_t side = 0;
        std::int16_t stage = 0;
        std::optional<copymove::CopyProgress> progress;
        if (withProgress) {
            progress.emplace(toolkit_, dos_);
        }
        filecopy::CopyFiles(services_, dos_, source, destination, side, stage);
        return services_.ErrPending() != 0 ? services_.DOSError() : 0;
    }

  private:
    dos::Dos dos_;
    filesvc::FileServices services_;
    forms::Toolkit toolkit_;
};

void CopyFilesRun(benchmark::State& state, const Setup* setup, bool withProgress) {
    Copier copier(setup);
    for (auto _ : state) {
        resetDestination(state, setup);
        if (const int error = copier.copy(withProgress); error != 0) {
            state.SkipWithError(("error " + std::to_string(error)).c_str());
            break;
        }
    }
}

void CopyFiles(benchmark::State& state, const Setup* setup) { CopyFilesRun(state, setup, false); }

void CopyFilesWithProgress(benchmark::State& state, const Setup* setup) {
    CopyFilesRun(state, setup, true);
}

// The progress row's cost measured so that a busy machine disturbs it little: copies with and
// without it in turn, in the order without, with, with, without for each pair of pairs so that
// a drift of the machine's speed falls on both alike.
struct PairedRatios {
    double fastest = 0.0;  ///< the fastest copy with the row / the fastest without it
    double median = 0.0;   ///< the median of the pairs' ratios
};

PairedRatios PairedProgressRatios(const Setup* setup, long long pairs) {
    Copier copier(setup);
    const auto timed = [&](bool withProgress) {
        std::error_code ignored;
        fs::remove(setup->destinationFile, ignored);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        const int error = copier.copy(withProgress);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return error == 0 ? seconds : -1.0;
    };
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> ratios;
    for (long long i = 0; i < pairs; ++i) {
        const bool progressFirst = i % 2 == 1;
        const double first = timed(progressFirst);
        const double second = timed(!progressFirst);
        with.push_back(progressFirst ? first : second);
        without.push_back(progressFirst ? second : first);
        if (with.back() <= 0.0 || without.back() <= 0.0) {
            return {};
        }
        ratios.push_back(with.back() / without.back());
    }
    if (ratios.empty()) {
        return {};
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    // Other work on the machine only ever adds time, so the fastest run of each is the
    // closest to the copy's own cost.
    return {*std::min_element(with.begin(), with.end()) /
                *std::min_element(without.begin(), without.end()),
            ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2};
}

void Cp(benchmark::State& state, const Setup* setup) {
    std::string source = setup->sourceFile.string();
    std::string destination = setup->destinationFile.string();
    std::string cp = "cp";
    char* argv[] = {cp.data(), source.data(), destination.data(), nullptr};
    for (auto _ : state) {
        resetDestination(state, setup);
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || status != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
}

}  // namespace
}  // namespace filesvc_bench

int main(int argc, char** argv) {
    using namespace filesvc_bench;
    const long long mib = takeFlag(argc, argv, "size_mib", 1024);
    const long long iterations = takeFlag(argc, argv, "iterations", 3);
    const long long pairs = takeFlag(argc, argv, "pairs", 6);
    Setup s;
    s.sourceFile = s.source.path() / "BIG.DAT";
    s.destinationFile = s.destination.path() / "BIG.DAT";
    makeSourceFile(s.sourceFile, mib << 20);

    for (auto [name, function] :
         {std::pair{"RawLoop", &RawLoop}, std::pair{"CopyFiles", &CopyFiles},
          std::pair{"CopyFilesWithProgress", &CopyFilesWithProgress}, std::pair{"Cp", &Cp}}) {
        benchmark::RegisterBenchmark(name, function, &s)
            ->Iterations(iterations)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfile of %lld MiB\n", mib);
    printRatio("CopyFiles / raw 4 KiB read-write loop", reporter.seconds("CopyFiles"),
               reporter.seconds("RawLoop"), 1.15);
    printRatio("CopyFiles / cp", reporter.seconds("CopyFiles"), reporter.seconds("Cp"), 1.0);
    // One run each, beside the other benchmarks; the figure comes from the pairs below.
    if (reporter.seconds("CopyFiles") > 0.0) {
        std::printf("%-44s %6.3fx  (one run each)\n", "CopyFiles with progress row / CopyFiles",
                    reporter.seconds("CopyFilesWithProgress") / reporter.seconds("CopyFiles"));
    }
    const PairedRatios paired = PairedProgressRatios(&s, pairs);
    if (paired.fastest > 0.0) {
        std::printf("%-44s %6.3fx  (median of %lld pairs' ratios)\n",
                    "CopyFiles with progress row / CopyFiles", paired.median, pairs);
        std::printf("%-44s %6.3fx  (fastest of %lld each; target under 1.02x: %s)\n",
                    "CopyFiles with progress row / CopyFiles", paired.fastest, pairs,
                    paired.fastest < 1.02 ? "met" : "NOT met");
        bench::printFigure("CopyFiles with the progress row", "CopyFiles without it",
                           paired.fastest, "under 1.02");
    } else {
        std::printf("CopyFiles with progress row: a copy failed\n");
        bench::printFailedFigure("CopyFiles with the progress row", "CopyFiles without it",
                                 "under 1.02");
    }
    return 0;
}

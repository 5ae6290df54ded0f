// CopyFiles of one large file against the raw 4 KiB read/write loop over the same file, with
// cp of the same file for comparison, all in one run.
//   bench_filesvc_copy [--size_mib=1024] [benchmark flags]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "filesvc/file_services.h"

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
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        resetDestination(state, setup);
        const int in = ::open(setup->sourceFile.c_str(), O_RDONLY);
        const int out = ::open(setup->destinationFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n <= 0 || ::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
                break;
            }
        }
        ::close(out);
        ::close(in);
    }
}

void CopyFiles(benchmark::State& state, const Setup* setup) {
    dos::Dos dos({{'C', setup->source.path()}, {'D', setup->destination.path()}}, 'C');
    filesvc::FileServices services(dos);
    for (auto _ : state) {
        resetDestination(state, setup);
        std::string source = "C:\\BIG.DAT";
        std::string destination = "D:\\";
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(services, dos, source, destination, side, stage);
        if (services.ErrPending() != 0) {
            state.SkipWithError(("error " + std::to_string(services.DOSError())).c_str());
            break;
        }
    }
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
    Setup s;
    s.sourceFile = s.source.path() / "BIG.DAT";
    s.destinationFile = s.destination.path() / "BIG.DAT";
    makeSourceFile(s.sourceFile, mib << 20);

    for (auto [name, function] : {std::pair{"RawLoop", &RawLoop},
                                  std::pair{"CopyFiles", &CopyFiles}, std::pair{"Cp", &Cp}}) {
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
    printRatio("CopyFiles / cp", reporter.seconds("CopyFiles"), reporter.seconds("Cp"), 0.0);
    return 0;
}

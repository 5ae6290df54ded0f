// Copying one file through the layer in 4,096-byte reads and writes (open, create, read,
// write, the date and time, close) against the same loop on raw file descriptors, in one run.
//   bench_dos_copy [--mib=1024] [--runs=3]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "dos/dos.h"
#include "figure.h"
#include "raw_copy.h"

namespace dos_bench {
namespace {

constexpr std::size_t kUnit = 4096;

void makeSource(const std::filesystem::path& path, long long bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 7);
    }
    for (long long left = bytes; left > 0;) {
        auto n = static_cast<std::size_t>(std::min<long long>(left, block.size()));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
            break;
        }
        left -= static_cast<long long>(n);
    }
    ::close(fd);
}

long long dosCopy(dos::Dos& dos) {
    dos::Status in = dos.open("C:\\SOURCE.BIN");
    dos::DateTime stamp;
    dos.getFileTime(in.ax, stamp);
    dos::Status out = dos.create("C:\\LAYER.BIN");
    std::vector<std::uint8_t> buffer(kUnit);
    long long copied = 0;
    for (;;) {
        dos::Status r = dos.read(in.ax, buffer);
        if (r.carry || r.ax == 0) {
            break;
        }
        dos::Status w = dos.write(out.ax, std::span(buffer.data(), r.ax));
        if (w.carry || w.ax != r.ax) {
            break;
        }
        copied += r.ax;
    }
    dos.setFileTime(out.ax, stamp);
    dos.close(out.ax);
    dos.close(in.ax);
    return copied;
}

}  // namespace
}  // namespace dos_bench

int main(int argc, char** argv) {
    using namespace dos_bench;
    long long mib = flag(argc, argv, "mib", 1024);
    int runs = static_cast<int>(flag(argc, argv, "runs", 3));
    TempFolder place;
    const auto source = place.path() / "source.bin";
    makeSource(source, mib << 20);
    dos::Dos dos({{'C', place.path()}}, 'C');

    // Runs alternate between the two sides, each onto a destination that does not exist yet
    // and with the write-back of the one before done, so that it weighs on neither.
    long long rawBytes = 0;
    long long dosBytes = 0;
    const auto rawTarget = place.path() / "raw.bin";
    const auto layerTarget = place.path() / "LAYER.BIN";
    bench::rawCopy(source.c_str(), rawTarget.c_str(),
                   kUnit);  // warm the page cache with the source
    Timings raws;
    Timings layers;
    auto runRaw = [&] {
        timeOnce(raws,
                 [&] { rawBytes = bench::rawCopy(source.c_str(), rawTarget.c_str(), kUnit); });
        ::unlink(rawTarget.c_str());
        ::sync();
    };
    auto runLayer = [&] {
        timeOnce(layers, [&] { dosBytes = dosCopy(dos); });
        ::unlink(layerTarget.c_str());
        ::sync();
    };
    ::unlink(rawTarget.c_str());
    for (int r = 0; r < runs; ++r) {
        // Which side goes first alternates too.
        if (r % 2 == 0) {
            runRaw();
            runLayer();
        } else {
            runLayer();
            runRaw();
        }
    }
    std::printf(
        "copy of %lld MiB in %zu-byte transfers, %d runs each (raw %lld bytes, layer %lld)\n", mib,
        kUnit, runs, rawBytes, dosBytes);
    std::printf("  raw descriptors    median %7.3f s  best %7.3f s  %7.1f MiB/s\n", raws.median(),
                raws.best(), static_cast<double>(mib) / raws.best());
    std::printf("  through the layer  median %7.3f s  best %7.3f s  %7.1f MiB/s\n", layers.median(),
                layers.best(), static_cast<double>(mib) / layers.best());
    std::printf("  ratio  median %.3f  best %.3f\n", layers.median() / raws.median(),
                layers.best() / raws.best());
    std::printf("  speed-up of the layer's buffers over the raw loop: %.2fx\n",
                raws.median() / layers.median());
    bench::printFigure("copy through the DOS layer, 4 KiB transfers", "raw 4 KiB read/write loop",
                       layers.median() / raws.median(), "under 1: a speed-up");
    return 0;
}
